// Every picture the program names ("image\\lt_exit.gif") is delivered in resources/image, where
// the working folder's image/ is laid out from, and found there as the program looks pictures up.
#include "runtime/picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// The picture names the sources below `root` spell, as the program hands them to the runtime.
std::set<QString> picture_names(const QString &root)
{
    // A name in a C++ text: image, two backslashes (one in the text), the file.
    static const QRegularExpression name(QStringLiteral(R"(image\\\\([^"\\\s)]+\.(?:gif|jpe?g|ico|bmp|png)))"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::set<QString> names;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = name.globalMatch(text); m.hasNext();) names.insert(QStringLiteral("image\\") + m.next().captured(1));
    }
    return names;
}

// The names that `resources` (the delivered folder holding image/) does not hold.
std::vector<QString> undelivered(const std::set<QString> &names, const QString &resources)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(resources);
    std::vector<QString> missing;
    for (const QString &n : names)
        if (rt::picturePath(n).isEmpty()) missing.push_back(n);
    QDir::setCurrent(before);
    return missing;
}

TEST(DeliveredPictures, EveryPictureTheSourcesNameIsDelivered)
{
    const std::set<QString> names = picture_names(QStringLiteral(POINTS_SOURCE_DIR "/src"));
    ASSERT_GT(names.size(), 40u);
    for (const QString &n : undelivered(names, QStringLiteral(POINTS_SOURCE_DIR "/resources")))
        ADD_FAILURE() << n.toStdString() << " is named and not delivered";
}

// The check itself: a name without its file is found, in any letter case the file has.
TEST(DeliveredPictures, ANameWithoutItsFileIsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("src/app")) && QDir().mkpath(dir.filePath("resources/image")));
    QFile source(dir.filePath("src/app/w_x.cpp"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(R"src(RT_CONTROL(p_1).picture(QStringLiteral("image\\here.GIF")),
setIconPicture(QStringLiteral("image\\gone.ico"));)src");
    source.close();
    QFile here(dir.filePath("resources/image/here.gif"));
    ASSERT_TRUE(here.open(QIODevice::WriteOnly));
    here.close();
    const std::set<QString> names = picture_names(dir.filePath("src"));
    EXPECT_EQ(names, (std::set<QString>{"image\\here.GIF", "image\\gone.ico"}));
    EXPECT_EQ(undelivered(names, dir.filePath("resources")), std::vector<QString>{"image\\gone.ico"});
}

} // namespace
