/*
 * Checks the lookup of embedded resources by name and kind, font registration and font
 * substitution. HasResource, ResourcePath, ResourceBytes and ResourceNames must agree for a name
 * spelled in any letter case. The path they give points into the Qt resource tree under a folder
 * for each kind, using the stored spelling. Missing names or wrong kinds throw ResourceError,
 * whose message names the resource and its kind. The font test checks that common layout families
 * resolve to embedded look-alike faces, including a fallback face for Cyrillic.
 */
#include "platform/fonts.h"
#include "platform/resources.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// asked is how the caller spells the name, while stored and folder are where the matching file is
// expected in the resource tree.
struct LookupCase {
    const char* asked; // spelling used by the caller
    ResourceKind kind;
    const char* stored; // spelling of the embedded file
    const char* folder;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.asked;
}

class ResourceLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(ResourceLookupTest, FindsNameInAnyLetterCase) {
    const LookupCase& c = GetParam();
    const QString asked = QString::fromLatin1(c.asked);
    ASSERT_TRUE(HasResource(asked, c.kind));
    const QString path = ResourcePath(asked, c.kind);
    // The path must use the stored spelling, not the one asked for, followed by an extension after
    // the dot.
    EXPECT_TRUE(path.startsWith(QStringLiteral(":/res/%1/%2.").arg(c.folder, c.stored)))
        << path.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = ResourceBytes(asked, c.kind);
    EXPECT_FALSE(bytes.isEmpty());
    // ResourceBytes must return the same bytes that reading the resource path gives.
    EXPECT_EQ(bytes, file.readAll());
    // ResourceNames lists names in their stored spelling, so the exact stored name is looked for
    // there.
    EXPECT_TRUE(ResourceNames(c.kind).contains(QString::fromLatin1(c.stored)));
}

INSTANTIATE_TEST_SUITE_P(
    Embedded, ResourceLookupTest,
    testing::Values(LookupCase{"BG", ResourceKind::Jpeg, "BG", "jpeg"},
                    LookupCase{"bga", ResourceKind::Jpeg, "BGA", "jpeg"},
                    LookupCase{"bgACCOUNT", ResourceKind::Jpeg, "BGAccount", "jpeg"},
                    LookupCase{"clock", ResourceKind::Png, "Clock", "png"},
                    LookupCase{"r29_telol1", ResourceKind::Png, "R29_TeloL1", "png"},
                    LookupCase{"wzv2", ResourceKind::Wave, "WZv2", "wave"},
                    LookupCase{"WWIN", ResourceKind::Wave, "WWin", "wave"},
                    LookupCase{"starg0", ResourceKind::Gif, "StarG0", "gif"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.asked); });

TEST(Resources, KindsAreSeparate) {
    EXPECT_TRUE(HasResource(QStringLiteral("BG"), ResourceKind::Jpeg));
    EXPECT_FALSE(HasResource(QStringLiteral("BG"), ResourceKind::Png));
    EXPECT_FALSE(HasResource(QStringLiteral("WZv2"), ResourceKind::Png));
    // Asking for a name under the wrong kind throws, just as a missing name does.
    EXPECT_THROW(ResourceBytes(QStringLiteral("Clock"), ResourceKind::Jpeg), ResourceError);
}

TEST(Resources, MissingResourceErrorNamesItAndItsKind) {
    const struct {
        ResourceKind kind;
        const char* kindName;
    } kinds[] = {{ResourceKind::Png, "PNG"},
                 {ResourceKind::Jpeg, "JPEG"},
                 {ResourceKind::Gif, "GIF"},
                 {ResourceKind::Wave, "WAVE"}};
    for (const auto& k : kinds) {
        EXPECT_FALSE(HasResource(QStringLiteral("NoSuchThing"), k.kind));
        try {
            ResourceBytes(QStringLiteral("NoSuchThing"), k.kind);
            ADD_FAILURE() << "no error for kind " << k.kindName;
        } catch (const ResourceError& e) {
            const std::string message = e.what();
            // The message must quote the name and include the kind's upper-case label.
            EXPECT_NE(message.find("\"NoSuchThing\""), std::string::npos) << message;
            EXPECT_NE(message.find(k.kindName), std::string::npos) << message;
        }
        EXPECT_THROW(ResourcePath(QStringLiteral("NoSuchThing"), k.kind), ResourceError);
    }
    EXPECT_THROW(PngResourceImage(QStringLiteral("NoSuchThing")), ResourceError);
    EXPECT_THROW(JpegResourceImage(QStringLiteral("NoSuchThing")), ResourceError);
    // An empty name is never found.
    EXPECT_FALSE(HasResource(QString(), ResourceKind::Png));
}

TEST(Resources, PicturesDecodeFromAnyLetterCase) {
    const QImage background = JpegResourceImage(QStringLiteral("bg"));
    EXPECT_FALSE(background.isNull());
    const QImage clock = PngResourceImage(QStringLiteral("CLOCK"));
    EXPECT_FALSE(clock.isNull());
    // PNG resources come back as ARGB32 images, so their alpha is kept.
    EXPECT_EQ(clock.format(), QImage::Format_ARGB32);
}

TEST(Fonts, LayoutFamiliesMapToEmbeddedLookAlikes) {
    RegisterFonts();
    RegisterFonts(); // a second call changes nothing
    const struct {
        const char* requested;
        const char* shown;
    } cases[] = {
        {"Comic Sans MS", "Comic Neue"}, {"Arial", "Liberation Sans"}, {"Tahoma", "DejaVu Sans"}};
    for (const auto& c : cases) {
        const QString requested = QString::fromLatin1(c.requested);
        // The substitution table is compared case-insensitively, while the family that QFontInfo
        // resolves must match the look-alike's name exactly.
        EXPECT_EQ(QFont::substitute(requested).toCaseFolded().toStdString(),
                  QString::fromLatin1(c.shown).toCaseFolded().toStdString());
        QFont font(requested);
        font.setPixelSize(16);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.shown);
        font.setBold(true);
        // Bold must still resolve to a bold face after substitution.
        EXPECT_TRUE(QFontInfo(font).bold()) << c.requested;
    }
    // Comic Neue has no Cyrillic: Cyrillic letters must come from the embedded Cyrillic face,
    // not from whatever wide font the system would pick.
    EXPECT_EQ(QFont::substitutes("Comic Sans MS").join(',').toCaseFolded().toStdString(),
              "comic neue,eurofurence");
}

} // namespace
