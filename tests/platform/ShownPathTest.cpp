#include "platform/ShownPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A notice names a folder of the person's by what follows their home folder; anything else whole, and
// a folder that only starts with the home folder's name is another one.
TEST(ShownPathTest, TheHomeFolderIsWrittenAsATilde) {
    const testsupport::ScopedEnvironment home("HOME", QStringLiteral("/home/ana"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/home/ana/.local/share/Pelicarta/Tutoriais")),
              QStringLiteral("~/.local/share/Pelicarta/Tutoriais"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/home/ana/Imagens//Pelicarta/")),
              QStringLiteral("~/Imagens/Pelicarta"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/home/ana")), QStringLiteral("~"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/home/ana2/Imagens")), QStringLiteral("/home/ana2/Imagens"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/run/user/1000/Pelicarta/Passos")),
              QStringLiteral("/run/user/1000/Pelicarta/Passos"));
    EXPECT_EQ(platform::shownPath(QString()), QString());

    // A home at the root of the file system shortens nothing.
    const testsupport::ScopedEnvironment root("HOME", QStringLiteral("/"));
    EXPECT_EQ(platform::shownPath(QStringLiteral("/etc/Pelicarta")), QStringLiteral("/etc/Pelicarta"));
}
