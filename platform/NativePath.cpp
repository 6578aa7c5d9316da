/*
 * Carries file names between the system's bytes and the framework's text without replacing those
 * that are not UTF-8, and answers questions about paths through system calls. The rest leans on
 * toText and toBytes: what getcwd, realpath, getenv and the password database return comes in
 * through the first, and a File's path goes out through the second. resolve builds an absolute
 * path one component at a time, while child joins a single name to a folder. The extension
 * functions split a name and rejoin it through child.
 */
#include "platform/NativePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Byte = unsigned char;

    /** The first character a kept byte becomes: U+DC00 + 0x80. */
    constexpr juce::juce_wchar firstKeptCharacter = 0xdc80;
    constexpr juce::juce_wchar lastKeptCharacter = 0xdcff;

    /** The length of the valid UTF-8 sequence at the start of bytes (shortest form, no surrogate,
        at most U+10FFFF), or 0 when the first byte does not begin one.
    */
    std::size_t validSequenceLength (const Byte* bytes, std::size_t available) noexcept
    {
        const Byte lead = bytes[0];

        if (lead < 0x80)
            return 1;

        std::size_t extra = 0;
        juce::uint32 value = 0, smallest = 0;

        if ((lead & 0xe0) == 0xc0)      { extra = 1; value = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; value = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; value = lead & 0x07u; smallest = 0x10000; }
        else return 0;

        // A sequence cut short by the end of the input is not valid, and the loop below relies on
        // this check to stay within available.
        if (available <= extra)
            return 0;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[k] & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (bytes[k] & 0x3fu);
        }

        // Overlong forms fail the first test: 0xc0 0xaf decodes to 0x2f, below 0x80. Surrogates
        // must fail as well: if 0xed 0xb2 0x80 (U+DC80) passed as it stands, toBytes would later
        // take it for the kept byte 0x80. Refused here, its three bytes are kept one by one and
        // come back unchanged.
        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return 0;

        return extra + 1;
    }

    // An empty File has an empty path and counts as nothing there. stat follows links, so callers
    // learn about the target.
    bool statPath (const juce::File& file, struct stat& info)
    {
        const auto path = NativePath::toBytes (file);
        return ! path.empty() && ::stat (path.c_str(), &info) == 0;
    }
}

namespace NativePath
{
juce::String toText (const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr)
        return {};

    if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, numBytes)))
        numBytes = (std::size_t) (zero - bytes);

    // One input byte becomes at most three bytes of text, so this limit keeps the size within the
    // int passed to fromUTF8. Longer input is cut.
    numBytes = std::min (numBytes, (std::size_t) INT_MAX / 3);
    const auto* in = reinterpret_cast<const Byte*> (bytes);
    std::string text;
    text.reserve (numBytes);

    for (std::size_t i = 0; i < numBytes;)
    {
        // A byte that begins no valid sequence is kept alone and the walk resumes at the next one,
        // so in 0xe0 "a" the "a" is still read as itself.
        if (const auto length = validSequenceLength (in + i, numBytes - i))
        {
            text.append (bytes + i, length);
            i += length;
            continue;
        }

        // U+DC00 + byte in UTF-8: 0xed, then 0xb2 or 0xb3, then the byte's low six bits.
        const auto kept = (juce::juce_wchar) (0xdc00 + in[i++]);
        // The byte 0xe0 becomes U+DCE0, written 0xed 0xb3 0xa0.
        text += (char) 0xed;
        text += (char) (0x80 | ((kept >> 6) & 0x3f));
        text += (char) (0x80 | (kept & 0x3f));
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String toText (const char* name)
{
    return name != nullptr ? toText (name, std::strlen (name)) : juce::String();
}

juce::String fromFrameworkText (const juce::String& text)
{
    // The stored bytes themselves, up to their terminating 0: the character walks behind
    // getNumBytesAsUTF8 would step over a byte that is not UTF-8 together with what follows it.
    return toText (text.getCharPointer().getAddress());
}

std::string toBytes (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    // Every kept byte begins with 0xed: text without one is its own bytes.
    if (std::memchr (utf8, 0xed, numBytes) == nullptr)
        return std::string (utf8, numBytes);

    const auto* in = reinterpret_cast<const Byte*> (utf8);
    std::string bytes;
    bytes.reserve (numBytes);

    for (std::size_t i = 0; i < numBytes;)
    {
        // Other characters also begin with 0xed, such as U+D55C (0xed 0x95 0x9c). The second byte
        // tells them apart, and they are copied unchanged.
        if (in[i] == 0xed && i + 2 < numBytes && (in[i + 1] == 0xb2 || in[i + 1] == 0xb3) && (in[i + 2] & 0xc0) == 0x80)
        {
            // The second byte's lowest bit is bit 6 of the kept byte, and bit 7 is set in all of
            // them: 0xed 0xb3 0xa0 gives 0x80 | 0x40 | 0x20 = 0xe0.
            bytes += (char) (0x80 | ((in[i + 1] & 1) << 6) | (in[i + 2] & 0x3f));
            i += 3;
        }
        else
        {
            bytes += (char) in[i++];
        }
    }

    return bytes;
}

std::string toBytes (const juce::File& file)
{
    return toBytes (file.getFullPathName());
}

int keptByte (juce::juce_wchar c) noexcept
{
    return c >= firstKeptCharacter && c <= lastKeptCharacter ? (int) (c - 0xdc00) : -1;
}

bool keepsBytes (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (keptByte (p.getAndAdvance()) >= 0)
            return true;

    return false;
}

juce::File getCurrentFolder()
{
    std::vector<char> buffer (PATH_MAX);

    while (::getcwd (buffer.data(), buffer.size()) == nullptr)
    {
        // Only ERANGE, a buffer too small, is worth another try. Doubling ends once the buffer has
        // passed 1 MiB.
        if (errno != ERANGE || buffer.size() > (std::size_t (1) << 20))
            return {};

        buffer.resize (buffer.size() * 2);
    }

    const auto path = toText (buffer.data());
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool exists (const juce::File& file)
{
    struct stat info {};
    return statPath (file, info);
}

bool isFolder (const juce::File& file)
{
    struct stat info {};
    return statPath (file, info) && S_ISDIR (info.st_mode);
}

bool isFile (const juce::File& file)
{
    struct stat info {};
    return statPath (file, info) && ! S_ISDIR (info.st_mode);
}

bool createFolder (const juce::File& folder)
{
    if (folder == juce::File() || isFolder (folder))
        return folder != juce::File();

    // Missing parents are made first. The recursion ends at a folder that exists, or at the root,
    // which is its own parent.
    const auto parent = folder.getParentDirectory();

    if (parent != folder && ! createFolder (parent))
        return false;

    const auto path = toBytes (folder);
    // mkdir fails if another process made the folder after the check above, so isFolder is asked
    // again before this counts as a failure.
    return ::mkdir (path.c_str(), 0777) == 0 || isFolder (folder);
}

bool removeFile (const juce::File& file)
{
    const auto path = toBytes (file);
    return ! path.empty() && (::unlink (path.c_str()) == 0 || errno == ENOENT);
}

bool isLink (const juce::File& file)
{
    const auto path = toBytes (file);
    struct stat info {};
    return ! path.empty() && ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
}

std::int64_t fileSize (const juce::File& file)
{
    struct stat info {};
    return statPath (file, info) ? (std::int64_t) info.st_size : -1;
}

//==============================================================================
bool isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/');
}

juce::File resolve (const juce::String& name, const juce::File& base)
{
    if (name.isEmpty())
        return {};

    juce::String current;

    if (isAbsolute (name))
        current = "/";
    else
        current = (base != juce::File() ? base : getCurrentFolder()).getFullPathName();

    // Catches the empty path left when the current folder could not be read, and a base that is
    // not absolute.
    if (! isAbsolute (current))
        return {};

    juce::StringArray parts;
    parts.addTokens (name, "/", {});

    for (const auto& part : parts)
    {
        // Doubled and trailing slashes produce empty parts: "/a//b/" becomes "/a/b".
        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
        {
            // The system's own answer: the folder the path so far names, links followed.
            const auto bytes = toBytes (current);
            // Given a null buffer, realpath allocates its result, which must be released with
            // free.
            std::unique_ptr<char, decltype (&std::free)> real (::realpath (bytes.c_str(), nullptr), &std::free);
            struct stat info {};

            // realpath also succeeds for a plain file, so the folder test is what refuses
            // "file.txt/..".
            if (real == nullptr || ::stat (real.get(), &info) != 0 || ! S_ISDIR (info.st_mode))
                return {};

            // If /a/link leads to /b/c, then "/a/link/../d" reaches this point with "/b/c", goes
            // on from "/b" and ends as "/b/d".
            const auto folder = toText (real.get());
            const auto slash = folder.lastIndexOfChar ('/');
            // "/b" and "/" both have their last slash at 0 and both give the root, so ".." never
            // climbs above it.
            current = slash > 0 ? folder.substring (0, slash) : juce::String ("/");
            continue;
        }

        // The separator is added only when missing, so a name in the root becomes "/a" and not
        // "//a".
        current = juce::File::addTrailingSeparator (current) + part;
    }

    // An absolute path without "." or ".." components: the framework keeps it as it stands.
    return juce::File (current);
}

juce::File child (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return {};

    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

//==============================================================================
juce::String environment (const char* name)
{
    return name != nullptr ? toText (std::getenv (name)) : juce::String();
}

juce::File getHomeFolder()
{
    const auto home = environment ("HOME");

    if (isAbsolute (home))
        return resolve (home);

    std::vector<char> buffer (16384);
    struct passwd entry {};
    struct passwd* found = nullptr;

    // A user without an entry gives a return value of 0 with found left null, so both are tested.
    // The strings in entry lie in buffer, which must live until toText has read pw_dir.
    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
         && found->pw_dir != nullptr)
    {
        const auto fromDatabase = toText (found->pw_dir);

        if (isAbsolute (fromDatabase))
            return resolve (fromDatabase);
    }

    return {};
}

juce::File getExecutableFile()
{
    std::unique_ptr<char, decltype (&std::free)> real (::realpath ("/proc/self/exe", nullptr), &std::free);
    return real != nullptr ? resolve (toText (real.get())) : juce::File();
}

//==============================================================================
juce::String toDisplayText (const juce::String& text)
{
    if (! keepsBytes (text))
        return text;

    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The bytes 0x80 to 0x9f are control characters in Latin-1 and are shown as U+FFFD; from
        // 0xa0 on, the byte's value is also its Unicode character.
        const auto kept = keptByte (c);

        if (kept < 0)
            shown += juce::String::charToString (c);
        else
            shown += juce::String::charToString (kept >= 0xa0 ? (juce::juce_wchar) kept : (juce::juce_wchar) 0xfffd);
    }

    return shown;
}

//==============================================================================
juce::String getFileExtension (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot) : juce::String();
}

juce::String getFileNameWithoutExtension (const juce::File& file)
{
    // Both calls count characters, so a kept byte in the extension counts as one although the text
    // stores it as three bytes.
    return file.getFileName().dropLastCharacters (getFileExtension (file).length());
}

juce::File withFileExtension (const juce::File& file, const juce::String& extension)
{
    if (file == juce::File())
        return {};

    const auto dotted = extension.isEmpty() || extension.startsWithChar ('.') ? extension : "." + extension;
    // "photo.jpg" with "png" gives "photo.png". Removing the extension of ".png" leaves an empty
    // name, which child answers with an empty File.
    return child (file.getParentDirectory(), getFileNameWithoutExtension (file) + dotted);
}
}
