#pragma once

#include "imaging/pixels/KwSmartPtr.h"

/** Takes a new picture into a KwRef whichever way its maker hands it over: a raw pointer with
    count 1 (adopted) or a KwRef already.
*/
template <typename T>
KwRef<T> takePicture (T* newPicture) noexcept { return KwRef<T>::adopt (newPicture); }

template <typename T>
KwRef<T> takePicture (KwRef<T> picture) noexcept { return picture; }
