#pragma once

/** True while any EaseComponentAnimator of the program has something to move: its timer runs
    from the start of an animation until a tick finds none left. Message thread.
*/
bool isAnyEaseAnimationRunning() noexcept;
