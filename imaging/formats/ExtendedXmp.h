#pragma once

#include "imaging/formats/JpegMarkers.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/** An XMP packet stored in several JPEG markers, as the JPEG reader keeps it.

    A packet too large for one APP1 marker is split: the main packet (APP1
    "http://ns.adobe.com/xap/1.0/\0" + the packet) names the rest with a GUID in its property
    HasExtendedXMP (namespace "http://ns.adobe.com/xmp/note/", usually the prefix xmpNote), and
    the rest follows in extension segments: APP1 "http://ns.adobe.com/xmp/extension/\0", the GUID
    (32 characters), the extension's full length and the piece's offset in it (32-bit big-endian
    each), then the piece.

    The reader keeps a bounded number of markers (JpegMarkers::maxKeptMarkers). Past that count it
    still keeps the main packet (PictureMetadata), and an ExtendedXmp::Tracker keeps the extension
    segments that packet names (every pointer it holds is followed), so the two travel together.
    Where segments of a named extension were skipped all the same (too many, or met before their
    packet), the tracker takes each pointer to it out of every kept packet, leaving the pointers
    to extensions kept whole, and drops the extension's kept segments: a file written from the
    kept markers never names an extension it does not hold whole. Segments no kept packet names
    (stray ones) are kept or skipped as any other marker; nothing is taken out of a file whose
    markers were all kept, so a pointer that arrived dangling stays.

    Thread: the functions are pure; a Tracker serves one decode.
*/
namespace ExtendedXmp
{
    /** An extension's GUID as its segments store it. */
    using Guid = std::array<char, 32>;

    /** The bytes of an extension segment before its piece: name, GUID, full length, offset. */
    constexpr std::size_t segmentHeaderBytes = 75;

    /** The most extension segments kept past the count: about 16 MB of XMP, a few times what
        the largest real extensions (depth maps, editing histories) hold.
    */
    constexpr int maxSegmentsPastCount = 255;

    /** The GUID of an extension segment, from its code and the start of its payload.
        @param payload   the payload's first numBytes bytes (segmentHeaderBytes suffice)
        @returns false when it is no extension segment: another code or name, or too short to
                 hold the segment header
    */
    bool segmentGuid (int code, const void* payload, std::size_t numBytes, Guid& guid) noexcept;

    /** The GUID a main packet's pointer names: the value of its first HasExtendedXMP property
        under any prefix, as an attribute (name="GUID", either quote) or an element of text
        (<name>GUID</name>, blanks around the value aside), whose value is at most 128 bytes.
        @param payload   a whole APP1 XMP payload, its name included
        @returns false when there is no such property or its value is not 32 characters
    */
    bool pointerGuid (const void* payload, std::size_t numBytes, Guid& guid) noexcept;

    /** The payload with every HasExtendedXMP property in the forms pointerGuid reads taken out,
        the rest byte for byte as it was.
        @param payload   a whole APP1 XMP payload, its name included
        @returns the new payload; an empty block when "HasExtendedXMP" still appears in it (a
                 form not read here), since such a packet cannot be kept without its pointer,
                 or when the payload is no XMP packet
    */
    juce::MemoryBlock withoutPointer (const void* payload, std::size_t numBytes);

    /** Makes every HasExtendedXMP property in the forms pointerGuid reads that names one
        extension name another (same length, so every other byte stays), in place.
        @param payload   a whole APP1 XMP payload, its name included
        @returns true when a pointer was renamed
    */
    bool renamePointer (void* payload, std::size_t numBytes, const Guid& from, const Guid& to) noexcept;

    /** Follows the extended XMP of one file as the JPEG reader keeps or skips its markers. */
    class Tracker
    {
    public:
        using KeptMarkers = std::vector<std::pair<int, JpegMarkers::Payload::Ptr>>;

        /** Whether a marker met past the kept count is kept all the same: an extension segment
            of an extension the first kept main packet names, up to maxSegmentsPastCount in all.
            @param head   the payload's first headBytes bytes (segmentHeaderBytes suffice)
        */
        bool keepsPastTheCount (int code, const std::uint8_t* head, std::size_t headBytes) const noexcept;

        /** Notes a kept marker, its whole payload at hand (from the library's marker reader,
            so it allocates nothing and throws nothing).
        */
        void kept (int code, const std::uint8_t* payload, std::size_t numBytes, bool pastTheCount) noexcept;

        /** Notes a skipped marker, from the start of its payload; allocates nothing. */
        void skipped (int code, const std::uint8_t* head, std::size_t headBytes) noexcept;

        /** Makes the kept markers name only what they hold whole (see the notes above): every
            pointer of every main packet is checked, each one naming an extension of which a
            segment was skipped goes (the packet goes whole when such a pointer, or any pointer
            while more extensions were skipped than are told apart, is in a form not taken out),
            and the kept segments of that extension go.
            @throws std::bad_alloc when memory runs out
        */
        void mend (KeptMarkers& markers) const;

    private:
        /** Skipped extensions told apart (a file has one extension); beyond them any extension
            counts as cut. Each costs a search of every packet whose pointer is not read here.
        */
        static constexpr std::size_t maxSkippedGuids = 4;

        bool wasSkipped (const Guid& guid) const noexcept;

        /** The pointers of the first main packet that are followed past the count. */
        static constexpr std::size_t maxFollowedGuids = 4;

        bool seenMainPacket = false;
        std::array<Guid, maxFollowedGuids> followed {};
        std::size_t numFollowed = 0;
        int segmentsPastTheCount = 0;
        std::array<Guid, maxSkippedGuids> skippedGuids {};
        std::size_t numSkippedGuids = 0;
        bool skippedMore = false;
    };
}
