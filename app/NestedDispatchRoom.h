#pragma once

/** Makes the framework's message loop safe for a loop of its own run inside its event handling
    (where the framework's loop is the outer one, as in the tests; the program's own passes,
    MessageDispatch, keep no such list).

    The framework's loop gathers the callbacks of the descriptors that turned readable into one
    list it keeps, then calls them in turn. A modal loop started by one of those callbacks runs
    the same gathering on the same list: when more descriptors are ready at once than the list
    has ever held, it grows into new storage, and the outer loop goes on through the storage it
    let go (a use after free, seen as a crash behind a dialog). The list never shrinks, so
    growing it once, early and outside any callback, beyond the number of descriptors the program
    ever watches keeps every later gathering within its storage.

    This registers that many descriptors that are readable at once, each taking its byte and
    going away on the loop's first pass. Call on the message thread once the loop exists and
    before it first runs; a framework started again (as tests do) needs it again.

    @returns true when the descriptors were registered; false where there is no message loop
             or the system gave no descriptors (nothing is changed then)
*/
bool makeRoomForNestedDispatch();
