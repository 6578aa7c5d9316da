#pragma once

class GenericImageList;

/** Receives the choice made in a thumbnail image list. Message thread only. */
class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;

    /** The user picked entry index (from 0) of list. */
    virtual void imageListItemSelected (GenericImageList* list, int index) { (void) list; (void) index; }
};
