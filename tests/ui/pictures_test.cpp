// Pictures by name: the desktop icon theme's first, the bundle's own drawings
// where there is no theme, and never a flat tile either way.
#include "platform/gui/pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <set>
#include <string>

#include "platform/resources/bundle.h"
#include "platform/resources/picture_table.h"
#include "settings/qt_app.h"

namespace {

using platform::gui::hasTwoColours;

const QString kImages = QStringLiteral(SWEEPORA_SOURCE_DIR "/resources/images");

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    settingstest::ensureQtApp();
    platform::Bundle::setMainResourcePathForTesting(SWEEPORA_SOURCE_DIR "/resources");
    theme_ = QIcon::themeName();
    fallbackTheme_ = QIcon::fallbackThemeName();
    searchPaths_ = QIcon::themeSearchPaths();
    fallbackPaths_ = QIcon::fallbackSearchPaths();
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setFallbackSearchPaths(fallbackPaths_);
    QIcon::setFallbackThemeName(fallbackTheme_);
    QIcon::setThemeName(theme_);
    platform::Bundle::setMainResourcePathForTesting("");
  }

  // The desktop's theme as the application picks it where none is set.
  static void useInstalledTheme() {
    QIcon::setThemeName(QString());
    platform::gui::useInstalledIconTheme();
  }
  // A desktop without any icon theme.
  static void useNoTheme() {
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setFallbackThemeName(QStringLiteral("none"));
    QIcon::setThemeName(QStringLiteral("none"));
  }

 private:
  QString theme_, fallbackTheme_;
  QStringList searchPaths_, fallbackPaths_;
};

QImage paintedImage(const std::function<void(QPainter&)>& draw) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  draw(painter);
  return image;
}

TEST_F(Pictures, TwoColourCheckTellsDrawingsFromTiles) {
  const struct {
    const char* name;
    QImage image;
    bool drawing;
  } cases[] = {
      {"a flat tile", paintedImage([](QPainter& p) { p.fillRect(4, 4, 24, 24, QColor(40, 140, 210)); }), false},
      {"a tile with a soft gradient",
       paintedImage([](QPainter& p) {
         QLinearGradient g(0, 4, 0, 28);
         g.setColorAt(0, QColor(80, 165, 220));
         g.setColorAt(1, QColor(40, 140, 210));
         p.fillRect(4, 4, 24, 24, g);
       }),
       false},
      {"a one-colour glyph", paintedImage([](QPainter& p) {
         p.setRenderHint(QPainter::Antialiasing);
         p.setBrush(Qt::black);
         p.drawEllipse(6, 6, 20, 20);
       }),
       false},
      {"nothing", paintedImage([](QPainter&) {}), false},
      {"a symbol on a tile", paintedImage([](QPainter& p) {
         p.fillRect(4, 4, 24, 24, QColor(40, 140, 210));
         p.fillRect(12, 10, 8, 12, Qt::white);
       }),
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(hasTwoColours(c.image), c.drawing) << c.name;
}

TEST_F(Pictures, EveryDrawingInTheBundleIsListedAndReadable) {
  std::set<std::string> listed;
  for (const auto& row : platform::pictureTable()) listed.emplace(row.name);
  const QStringList files = QDir(kImages).entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(file.endsWith(".svg") || file.endsWith(".png"));
    EXPECT_TRUE(listed.contains(file.section('.', 0, 0).toStdString())) << "not in the picture table";
    if (file.endsWith(".svg")) {
      EXPECT_TRUE(QSvgRenderer(QDir(kImages).filePath(file)).isValid());
    }
  }
}

TEST_F(Pictures, EveryNamedPictureIsADrawingWithAndWithoutATheme) {
  for (const bool themed : {true, false}) {
    SCOPED_TRACE(themed ? "with the installed theme" : "without a theme");
    if (themed) {
      useInstalledTheme();
      ASSERT_TRUE(QIcon::hasThemeIcon("user-trash-full"))
          << "no full-colour icon theme found (scripts/deps installs adwaita-icon-theme); theme \""
          << QIcon::themeName().toStdString() << "\"";
    } else {
      useNoTheme();
      ASSERT_FALSE(QIcon::hasThemeIcon("user-trash-full"));
    }
    for (const auto& row : platform::pictureTable()) {
      SCOPED_TRACE(std::string(row.name));
      const QPixmap natural = platform::gui::picture(row.name);
      ASSERT_FALSE(natural.isNull());
      EXPECT_TRUE(hasTwoColours(natural.toImage())) << "a flat picture at " << natural.width() << " px";
      // As lists and the sidebar show them.
      const QPixmap small = platform::gui::pictureIcon(row.name).pixmap(28, 28);
      ASSERT_FALSE(small.isNull());
      EXPECT_TRUE(hasTwoColours(small.toImage())) << "a flat picture at 28 px";
    }
  }
}

TEST_F(Pictures, FilesShowTheirKindWithAndWithoutATheme) {
  for (const bool themed : {true, false}) {
    SCOPED_TRACE(themed ? "with the installed theme" : "without a theme");
    themed ? useInstalledTheme() : useNoTheme();
    const QIcon folder = platform::gui::fileIcon("/tmp/some folder", true);
    const QIcon jpeg = platform::gui::fileIcon("/tmp/beach.jpg", false);
    const QIcon text = platform::gui::fileIcon("/tmp/notes.txt", false);
    for (const QIcon* icon : {&folder, &jpeg, &text}) {
      ASSERT_FALSE(icon->isNull());
      // A theme's MIME icons look as that theme draws them; the bundle's are drawings.
      if (!themed) {
        EXPECT_TRUE(hasTwoColours(icon->pixmap(32, 32).toImage()));
      }
    }
    EXPECT_NE(folder.pixmap(32, 32).toImage(), jpeg.pixmap(32, 32).toImage());
    EXPECT_NE(jpeg.pixmap(32, 32).toImage(), text.pixmap(32, 32).toImage());
    // A node's bare kind name finds the same kind of picture.
    const QIcon kind = platform::gui::icon(platform::IconRef{.themeName = "image-x-generic", .filePath = {}});
    ASSERT_FALSE(kind.isNull());
    EXPECT_TRUE(hasTwoColours(kind.pixmap(32, 32).toImage()));
  }
}

TEST_F(Pictures, InstalledThemeLeavesADesktopsChoiceAlone) {
  QIcon::setThemeName(QStringLiteral("MyDesktopTheme"));
  platform::gui::useInstalledIconTheme();
  EXPECT_EQ(QIcon::themeName(), QStringLiteral("MyDesktopTheme"));
  useInstalledTheme();
  EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
}

}  // namespace
