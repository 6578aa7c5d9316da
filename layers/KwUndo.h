#pragma once

#include "imaging/stored/KwPropertySet.h"

#include <array>

/** The undo stack: the last five snapshots of the editable state.

    Slot 0 holds the oldest snapshot. A push after an undo forgets the snapshots above the new
    position, so redo cannot reach them any more. undo and redo answer a copy of a snapshot, or
    an empty set when there is nothing to step to; the owner applies only non-empty answers.
    Snapshots share their pictures with the sets they were copied from (KwPropertySet copies).
    Message thread only.
*/
class KwUndo
{
public:
    /** The number of snapshots kept. */
    static constexpr int capacity = 5;

    /** Five empty snapshots; position and newest -1. */
    KwUndo() = default;
    virtual ~KwUndo() = default;

    /** Records snapshot above the current position; when the stack is full the oldest one is
        dropped. The new snapshot becomes both the current and the newest one.
    */
    void pushState (KwPropertySet snapshot);

    /** Steps back one snapshot. @returns a copy of it, or an empty set (position 0) at the start */
    KwPropertySet undo();

    /** Steps forward one snapshot. @returns a copy of it, or an empty set (position at the newest)
        when there is none
    */
    KwPropertySet redo();

    /** Forgets every snapshot; position and newest become -1. */
    void clear();

    /** The slot of the current state; -1 when empty. */
    int getPosition() const noexcept { return position; }

    /** The slot of the newest snapshot redo may reach; -1 when empty. */
    int getNewest() const noexcept { return newest; }

private:
    std::array<KwPropertySet, capacity> snapshots;
    int position = -1;
    int newest = -1;
};
