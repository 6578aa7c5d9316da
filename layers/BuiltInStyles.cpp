/*
 * Holds the built-in preset tables of two effects and writes them out as files, a property list
 * for each style and a thumbnail where one is supplied. Installing walks one table in order: for
 * each row it builds the shared file name, asks the thumbnail source for bytes, turns the row into
 * plist text and hands both to the single-file installer, which creates the folder and writes the
 * target. The tables are constant; the only changeable state is the registered thumbnail source,
 * which the installer receives as an argument.
 */
#include "layers/BuiltInStyles.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // paintAreaSize, saturation, wetEdgeStrength, wetEdgeDetail, textureStyle, washFile,
    // washHueShift, washStrength, bloomFile, bloomStrength, bloomStyle
    const BuiltInStyle watercolorStyles[] =
    {
        { 1, 0.4184f, 0.4911f, 0.6734f, 0.6106f, 0, "A10.jpg", 0.0301f, 0.3784f, "bloom-26.jpg", 0.3365f, 0, {}, {} },
        { 2, 0.6701f, 0.2183f, 0.4894f, 0.6162f, 1, "A33.jpg", 0.1386f, 0.4033f, "bloom-17.jpg", 0.5700f, 0, {}, {} },
        { 3, 0.6692f, 0.6148f, 0.4410f, 0.4489f, 4, "G08.jpg", 0.1956f, 0.4572f, "bloom-35.jpg", 0.4806f, 1, {}, {} },
        { 4, 0.4725f, 0.2636f, 0.3838f, 0.8234f, 3, "G09.jpg", 0.0000f, 0.5525f, "bloom-38.jpg", 0.6771f, 1, {}, {} },
        { 5, 0.3788f, 0.2074f, 0.5877f, 0.4227f, 1, "G32.jpg", 0.1933f, 0.5575f, "bloom-18.jpg", 0.8532f, 0, {}, {} },
        { 6, 0.6525f, 0.3992f, 0.6758f, 0.8085f, 3, "A11.jpg", 0.4334f, 0.4076f, "bloom-34.jpg", 0.2930f, 0, {}, {} },
        { 7, 1.0000f, 0.5066f, 1.0000f, 1.0000f, 5, "G31.jpg", 0.2517f, 0.4325f, "bloom-40.jpg", 0.6151f, 1, {}, {} },
        { 8, 0.7158f, 0.5996f, 0.6005f, 0.5527f, 5, "A27.jpg", 0.4936f, 0.4814f, "bloom-31.jpg", 0.6111f, 1, {}, {} },
        { 9, 0.3892f, 0.2725f, 0.8782f, 0.4893f, 0, "G26.jpg", 0.2948f, 0.2625f, "bloom-10.jpg", 0.2024f, 1, {}, {} },
        { 10, 0.3464f, 0.3615f, 0.7199f, 0.3567f, 1, "A20.jpg", 0.0055f, 0.4027f, "bloom-39.jpg", 0.3677f, 1, {}, {} },
        { 11, 0.6975f, 0.3992f, 0.6758f, 0.8085f, 3, "G13.jpg", 0.4334f, 0.4076f, "bloom-34.jpg", 0.2930f, 0, {}, {} },
        { 12, 0.5761f, 0.4966f, 0.8420f, 0.5855f, 0, "A22.jpg", 0.2441f, 0.6075f, "bloom-40.jpg", 0.3373f, 0, {}, {} },
        { 13, 0.4125f, 0.4840f, 0.6615f, 0.8433f, 1, "G10.jpg", 0.2364f, 0.4424f, "bloom-20.jpg", 0.3306f, 1, {}, {} },
        { 14, 0.5817f, 0.3629f, 0.8862f, 0.5305f, 1, "G07.jpg", 0.4906f, 0.2973f, "bloom-04.jpg", 1.0000f, 0, {}, {} },
        { 15, 0.4373f, 0.1647f, 0.5897f, 0.4438f, 0, "A26.jpg", 0.0675f, 0.2925f, "bloom-41.jpg", 0.6786f, 1, {}, {} },
        { 16, 0.4373f, 0.5075f, 0.3856f, 0.2861f, 0, "A26.jpg", 0.0675f, 0.2925f, "bloom-41.jpg", 0.6786f, 1, {}, {} },
        { 17, 0.6725f, 0.3882f, 0.8301f, 0.8134f, 0, "G36.jpg", 0.0053f, 0.3743f, "bloom-24.jpg", 0.6581f, 1, {}, {} },
        { 18, 0.6725f, 0.3882f, 0.8301f, 0.8134f, 0, "G40.jpg", 0.3375f, 0.6225f, "bloom-36.jpg", 0.9087f, 0, {}, {} },
        { 19, 0.6725f, 0.3882f, 0.8301f, 0.8134f, 0, "G33.jpg", 0.0000f, 0.6225f, "bloom-36.jpg", 0.9008f, 0, {}, {} },
        { 20, 0.6725f, 0.3882f, 0.8301f, 0.8134f, 0, "G35.jpg", 0.0000f, 0.8625f, "bloom-37.jpg", 0.9008f, 1, {}, {} },
        { 21, 0.8725f, 0.6725f, 0.5100f, 0.5647f, 1, "G33.jpg", 0.0000f, 0.6275f, "bloom-37.jpg", 0.8214f, 0, {}, {} },
        { 22, 0.8725f, 0.6725f, 0.6592f, 0.9229f, 0, "G38.jpg", 0.0000f, 0.6275f, "bloom-15.jpg", 0.8214f, 0, {}, {} },
        { 23, 1.0000f, 1.0000f, 0.2313f, 0.4502f, 0, "A11.jpg", 0.0000f, 0.7775f, "bloom-33.jpg", 0.8214f, 1, {}, {} },
        { 24, 0.7175f, 0.7925f, 0.4005f, 0.6940f, 0, "G29.jpg", 0.2462f, 0.4040f, "bloom-43.jpg", 0.5913f, 0, {}, {} },
        { 25, 1.0000f, 0.3991f, 0.8035f, 0.7886f, 2, "A14.jpg", 0.0533f, 0.3261f, "bloom-18.jpg", 0.5380f, 1, {}, {} },
        { 26, 0.2634f, 0.5688f, 0.4328f, 0.3842f, 3, "G28.jpg", 0.3290f, 0.3930f, "bloom-15.jpg", 0.4162f, 0, {}, {} },
        { 27, 0.2531f, 0.7125f, 0.8749f, 0.4279f, 0, "G22.JPG", 0.0625f, 0.4629f, "bloom-36.jpg", 0.7345f, 1, {}, {} },
        { 28, 0.2531f, 0.7125f, 0.8749f, 0.4279f, 0, "G20.jpg", 0.0275f, 0.4629f, "bloom-12.jpg", 0.9008f, 1, {}, {} },
        { 29, 0.5475f, 0.6475f, 0.8284f, 0.9229f, 1, "G41.jpg", 0.3332f, 0.3038f, "bloom-05.jpg", 0.6385f, 0, {}, {} },
        { 30, 0.8125f, 0.6148f, 0.4410f, 0.4489f, 4, "G24.jpg", 0.0000f, 0.8325f, "bloom-35.jpg", 1.0000f, 0, {}, {} },
        { 31, 0.5306f, 0.4716f, 0.4115f, 0.6667f, 3, "A29.jpg", 0.3858f, 0.4690f, "bloom-39.jpg", 0.6264f, 0, {}, {} },
        { 32, 0.8125f, 0.6148f, 0.4410f, 0.4489f, 4, "G15.jpg", 0.3825f, 0.8325f, "bloom-26.jpg", 0.8452f, 0, {}, {} },
    };

    // As above, then the main and the secondary colour (red, green, blue; alpha 255).
    const BuiltInStyle twoToneStyles[] =
    {
        { 1, 0.8575f, 0.4298f, 0.5825f, 0.5561f, 1, "A19.jpg", 0.2097f, 0.4561f, "bloom-42.jpg", 0.3807f, 1, { 204, 223, 231 }, { 97, 211, 191 } },
        { 2, 0.9175f, 0.4473f, 0.8066f, 0.8184f, 1, "G16.jpg", 0.0923f, 0.3946f, "bloom-20.jpg", 0.3172f, 0, { 115, 151, 185 }, { 115, 185, 169 } },
        { 3, 0.8575f, 0.4298f, 0.5825f, 0.7637f, 1, "A34.jpg", 0.2097f, 0.4561f, "bloom-42.jpg", 0.3807f, 1, { 110, 149, 119 }, { 200, 216, 204 } },
        { 4, 0.8575f, 0.8225f, 0.5825f, 0.5561f, 1, "A19.jpg", 0.2097f, 0.4561f, "bloom-42.jpg", 0.3807f, 1, { 251, 227, 223 }, { 147, 85, 118 } },
        { 5, 0.9175f, 0.4473f, 0.8066f, 0.8184f, 1, "G11.jpg", 0.0923f, 0.3946f, "bloom-20.jpg", 0.3172f, 0, { 255, 245, 82 }, { 125, 0, 195 } },
        { 6, 0.5660f, 0.5291f, 0.7056f, 0.5336f, 3, "G08.jpg", 0.0000f, 0.6475f, "bloom-01.jpg", 0.3770f, 0, { 255, 245, 82 }, { 193, 17, 17 } },
        { 7, 0.8575f, 0.4298f, 0.5825f, 0.5561f, 1, "A19.jpg", 0.2097f, 0.4561f, "bloom-42.jpg", 0.3807f, 1, { 141, 140, 203 }, { 204, 204, 134 } },
        { 8, 0.8575f, 0.4298f, 0.5825f, 0.5561f, 1, "G17.jpg", 0.2097f, 0.5975f, "bloom-42.jpg", 0.4087f, 0, { 141, 140, 203 }, { 251, 202, 243 } },
        { 9, 0.4664f, 0.1744f, 0.5218f, 0.6867f, 4, "G36.jpg", 0.2855f, 0.3018f, "bloom-21.jpg", 0.7198f, 1, { 200, 155, 10 }, { 125, 0, 195 } },
        { 10, 0.8725f, 0.2513f, 0.6899f, 0.4528f, 4, "A16.jpg", 0.2979f, 0.2967f, "bloom-33.jpg", 0.2695f, 1, { 193, 17, 17 }, { 200, 125, 25 } },
        { 11, 0.4664f, 0.3825f, 0.7687f, 0.8980f, 1, "G36.jpg", 0.2855f, 0.3018f, "bloom-21.jpg", 0.7198f, 1, { 227, 183, 138 }, { 207, 102, 97 } },
        { 12, 0.4664f, 0.6975f, 0.7687f, 0.8980f, 1, "G13.jpg", 0.2855f, 0.3018f, "bloom-21.jpg", 0.7198f, 1, { 228, 195, 178 }, { 105, 113, 59 } },
        { 13, 0.6875f, 0.1875f, 0.4299f, 0.8184f, 1, "A20.jpg", 0.6375f, 0.7325f, "bloom-17.jpg", 0.6015f, 0, { 200, 200, 10 }, { 193, 17, 17 } },
        { 14, 0.6175f, 0.4725f, 0.6017f, 0.7055f, 1, "G22.JPG", 0.0000f, 0.3275f, "bloom-21.jpg", 0.8373f, 0, { 174, 164, 1 }, { 50, 47, 185 } },
        { 15, 0.8925f, 0.5525f, 0.6017f, 0.9179f, 1, "G27.jpg", 0.0399f, 0.4760f, "bloom-21.jpg", 0.6389f, 0, { 211, 147, 106 }, { 53, 86, 128 } },
        { 16, 0.7075f, 1.0000f, 0.6017f, 0.9179f, 0, "G26.jpg", 0.0399f, 0.4760f, "bloom-21.jpg", 0.6389f, 0, { 151, 117, 55 }, { 56, 93, 156 } },
        { 17, 0.7425f, 0.3425f, 0.6017f, 0.7055f, 1, "G33.jpg", 0.0399f, 0.4760f, "bloom-21.jpg", 0.6389f, 0, { 188, 112, 127 }, { 185, 147, 101 } },
        { 18, 0.7425f, 0.3425f, 0.6017f, 0.7055f, 4, "G25.jpg", 0.0000f, 0.4760f, "bloom-21.jpg", 0.6389f, 0, { 183, 93, 66 }, { 125, 78, 58 } },
        { 19, 0.7425f, 0.3425f, 0.6017f, 0.7055f, 1, "G29.jpg", 0.0399f, 0.4760f, "bloom-34.jpg", 0.4325f, 0, { 169, 139, 112 }, { 126, 87, 90 } },
        { 20, 0.7425f, 0.3275f, 0.6017f, 0.7055f, 0, "G29.jpg", 0.0399f, 0.4760f, "bloom-34.jpg", 0.4325f, 0, { 224, 194, 185 }, { 88, 70, 70 } },
        { 21, 0.7306f, 0.3618f, 0.5518f, 0.6221f, 4, "A13.jpg", 0.0906f, 0.2562f, "bloom-43.jpg", 0.5069f, 1, { 228, 193, 131 }, { 5, 145, 200 } },
        { 22, 0.7306f, 0.3618f, 0.5518f, 0.6221f, 4, "A13.jpg", 0.0906f, 0.2562f, "bloom-43.jpg", 0.5069f, 1, { 177, 204, 212 }, { 5, 145, 200 } },
        { 23, 0.7306f, 0.3618f, 0.7090f, 0.7935f, 5, "A15.jpg", 0.0906f, 0.2562f, "bloom-43.jpg", 0.5069f, 1, { 185, 115, 115 }, { 119, 185, 115 } },
        { 24, 0.6278f, 0.3572f, 0.6421f, 0.5269f, 2, "G16.jpg", 0.3228f, 0.3670f, "bloom-37.jpg", 0.3916f, 1, { 115, 185, 161 }, { 127, 115, 185 } },
        { 25, 0.6725f, 0.2625f, 0.6123f, 0.3785f, 2, "G36.jpg", 0.2002f, 0.4789f, "bloom-23.jpg", 0.6570f, 0, { 167, 115, 185 }, { 115, 172, 185 } },
        { 26, 0.6175f, 0.8525f, 0.6017f, 0.7055f, 4, "G17.jpg", 0.0399f, 0.4760f, "bloom-08.jpg", 0.3729f, 0, { 102, 46, 118 }, { 89, 183, 185 } },
        { 27, 0.8025f, 0.6925f, 0.6123f, 0.3785f, 5, "G36.jpg", 0.2002f, 0.4789f, "bloom-23.jpg", 0.6570f, 0, { 185, 132, 115 }, { 185, 184, 115 } },
        { 28, 0.5009f, 0.3665f, 0.4968f, 0.4667f, 1, "A15.jpg", 0.2232f, 0.4665f, "bloom-29.jpg", 0.3355f, 1, { 5, 145, 200 }, { 125, 0, 195 } },
    };

    // Starts out null, which installBuiltInStyles takes as no thumbnails at all. As an atomic
    // pointer it can be swapped without a lock, and a reader sees either the old or the new one.
    std::atomic<StyleThumbnailSource> thumbnailSource { nullptr };

    // Widens the float exactly and prints up to 17 significant digits, enough to read the same
    // value back. The text shows the binary value of the float and not the rounded decimal of the
    // table, so 0.4184f comes out as a longer number close to 0.4184.
    juce::String formatReal (float value)
    {
        // The format below would print zero as a bare 0. Negative zero compares equal and also
        // becomes 0.0.
        if (value == 0.0f)
            return "0.0";

        char text[40];
        std::snprintf (text, sizeof (text), "%.17g", static_cast<double> (value));
        return text;
    }

    // The ampersand must go first: replaced last, it would also hit those that the other steps
    // insert, and a less-than sign would end up as &amp;lt;. Quotes can stay, since the text goes
    // between tags and not into an attribute.
    juce::String escapeXml (const juce::String& text)
    {
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
    }

    // One entry waiting to be sorted and written. The value is already text, and type is the tag
    // name put on both sides of it, a string literal that is not owned.
    struct PlistValue
    {
        std::string key;
        const char* type;
        juce::String text;
    };
}

// Both tables are static arrays, so the returned pointer stays valid and must not be freed. count
// is overwritten in either case and comes from the array itself, so an added row is picked up
// without another change here.
const BuiltInStyle* getBuiltInStyles (StyleEffect effect, int& count) noexcept
{
    if (effect == StyleEffect::twoTone)
    {
        count = static_cast<int> (std::size (twoToneStyles));
        return twoToneStyles;
    }

    count = static_cast<int> (std::size (watercolorStyles));
    return watercolorStyles;
}

juce::String getStyleEffectFolderName (StyleEffect effect)
{
    return effect == StyleEffect::twoTone ? "Two Tone" : "Morvane";
}

// Pads to at least two digits, so 7 gives Style 07. A longer number is not cut: 100 would give
// Style 100.
juce::String getBuiltInStyleName (int number)
{
    return "Style " + juce::String (number).paddedLeft ('0', 2);
}

// Collects all values as text, sorts them by key and only then writes the document, so the order
// in which they are added has no effect on the output. Keys must stay unique, because the sort
// promises no order between equal ones.
juce::String createBuiltInStylePlist (StyleEffect effect, const BuiltInStyle& style)
{
    std::vector<PlistValue> values =
    {
        { "bloomFile",       "string",  style.bloomFile },
        { "bloomStrength",   "real",    formatReal (style.bloomStrength) },
        { "bloomStyle",      "integer", juce::String (style.bloomStyle) },
        { "paintAreaSize",   "real",    formatReal (style.paintAreaSize) },
        { "saturation",      "real",    formatReal (style.saturation) },
        { "textureStyle",    "integer", juce::String (style.textureStyle) },
        { "washFile",        "string",  style.washFile },
        { "washHueShift",    "real",    formatReal (style.washHueShift) },
        { "washStrength",    "real",    formatReal (style.washStrength) },
        { "wetEdgeDetail",   "real",    formatReal (style.wetEdgeDetail) },
        { "wetEdgeStrength", "real",    formatReal (style.wetEdgeStrength) },
    };

    // The watercolour rows leave both colours zero-filled, and their files carry no colour keys.
    if (effect == StyleEffect::twoTone)
    {
        const char* const channels[3] = { "red", "green", "blue" };

        for (int colour = 0; colour < 2; ++colour)
        {
            // Two-tone style 1 has the main colour 204, 223, 231, which becomes color1.red 204,
            // color1.green 223 and color1.blue 231.
            const std::string prefix = colour == 0 ? "color1." : "color2.";
            const std::uint8_t* rgb = colour == 0 ? style.mainColour : style.secondaryColour;

            values.push_back ({ prefix + "alpha", "integer", "255" });
            // channels and rgb share one index order of red, green, blue. The byte is promoted to
            // int and so prints as a number, not as a character.
            for (int c = 0; c < 3; ++c)
                values.push_back ({ prefix + channels[c], "integer", juce::String (rgb[c]) });
        }
    }

    // The eleven common keys already stand in order above. What moves are the eight colour keys,
    // which land between bloomStyle and paintAreaSize, in the order alpha, blue, green, red within
    // each colour.
    std::sort (values.begin(), values.end(), [] (const PlistValue& a, const PlistValue& b) { return a.key < b.key; });

    juce::String text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         << "<plist version=\"1.0\">\n"
         << "<dict>\n";

    for (const auto& v : values)
    {
        text << "\t<key>" << v.key << "</key>\n"
             << "\t<" << v.type << ">" << escapeXml (v.text) << "</" << v.type << ">\n";
    }

    text << "</dict>\n"
         << "</plist>\n";
    return text;
}

void setBuiltInStyleThumbnailSource (StyleThumbnailSource source) noexcept
{
    thumbnailSource.store (source);
}

StyleThumbnailSource getBuiltInStyleThumbnailSource() noexcept
{
    return thumbnailSource.load();
}

// An override passes through createLegalFileName, which drops path separators, so a/b becomes the
// single name ab. The folder need not exist yet, because installBuiltInPresetFile creates it when
// a file goes in.
juce::File getEffectPresetFolder (StyleEffect effect, const juce::String& folderOverride)
{
    const juce::String name = folderOverride.isNotEmpty() ? juce::File::createLegalFileName (folderOverride)
                                                          : getStyleEffectFolderName (effect);
    return NativePath::child (AppFolders::getApplicationFolder().getChildFile ("EffectPresets"), name);
}

// Works out the target first, then makes the folder, then writes, and gives up at the first step
// that fails, so a name that yields no path leaves no new folder behind.
bool installBuiltInPresetFile (const juce::File& folder, const juce::String& fileName,
                               const void* data, std::size_t size)
{
    // Keeps what follows the last slash, then drops characters that are not legal in a file name:
    // presets/Style 01.pre becomes Style 01.pre. A name without a slash goes whole to the second
    // step.
    const juce::String bareName = juce::File::createLegalFileName (fileName.fromLastOccurrenceOf ("/", false, false));
    const auto target = NativePath::child (folder, bareName);

    if (target == juce::File() || ! NativePath::createFolder (folder))
        return false;

    // For size 0 the callback reports success without touching data, so a null pointer will do
    // there. Otherwise data is captured as a pointer and not copied, so the caller's bytes must
    // stay valid during the call.
    return AtomicFileWriter::write (target, [data, size] (juce::OutputStream& out)
                                    { return size == 0 || out.write (data, size); }).wasOk();
}

// Counts files and not styles: with a thumbnail for each row, the watercolour set gives 32 x 2 =
// 64 and the two-tone set 56; without a source they give 32 and 28. A lower count is the only sign
// of a failed file and does not tell which one it was.
int installBuiltInStyles (StyleEffect effect, const juce::File& folder, StyleThumbnailSource thumbnails)
{
    int count = 0;
    const BuiltInStyle* styles = getBuiltInStyles (effect, count);
    int written = 0;

    for (int i = 0; i < count; ++i)
    {
        const juce::String name = getBuiltInStyleName (styles[i].number);

        if (thumbnails != nullptr)
        {
            const StyleThumbnailBytes jpg = thumbnails (effect, styles[i].number);

            // Null data means that this style has no thumbnail. The preset below is still written
            // then, as it is when writing the picture fails.
            if (jpg.data != nullptr && installBuiltInPresetFile (folder, name + ".jpg", jpg.data, jpg.size))
                ++written;
        }

        // Held in a local because toRawUTF8 points into the string's own storage, which must last
        // until the file is written.
        const juce::String pre = createBuiltInStylePlist (effect, styles[i]);

        // getNumBytesAsUTF8 leaves out the terminating null, so the file ends with the plist's
        // last line break.
        if (installBuiltInPresetFile (folder, name + ".pre", pre.toRawUTF8(), pre.getNumBytesAsUTF8()))
            ++written;
    }

    return written;
}
