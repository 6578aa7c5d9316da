/*
 * Keeps snapshots in a fixed array and moves two indices over it: position, which a step changes,
 * and newest, the limit for redo.
 */
#include "layers/KwUndo.h"

void KwUndo::pushState (KwPropertySet snapshot)
{
    ++position;

    if (position >= capacity)
    {
        position = capacity - 1;

        // With capacity 5, the sixth push cuts position from 5 to 4 and moves slots 1 to 4 down.
        for (int i = 1; i < capacity; ++i)
            snapshots[(size_t) i - 1] = snapshots[(size_t) i];
    }

    newest = position;
    snapshots[(size_t) position] = snapshot;
}

KwPropertySet KwUndo::undo()
{
    --position;

    if (position < 0)
    {
        position = 0;
        return {};
    }

    return snapshots[(size_t) position];
}

KwPropertySet KwUndo::redo()
{
    position = juce::jmin (position + 1, capacity - 1);

    if (position > newest)
    {
        position = newest;
        return {};
    }

    return snapshots[(size_t) position];
}

void KwUndo::clear()
{
    for (auto& snapshot : snapshots)
        snapshot = KwPropertySet();

    position = -1;
    newest = -1;
}
