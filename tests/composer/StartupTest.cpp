// What the program's start leaves for later: the windows other than the
// composer are built when first shown, and the program's icon is one icon
// that decodes its renderings only when they are asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <memory>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "composer/SaveOption.h"
#include "platform/Form.h"
#include "support/ScriptedPrompts.h"

namespace tegami::testing {
namespace {

// Qt lists every top-level widget here, hidden ones too, so a SaveOption that was built but not
// yet shown is counted as well.
int SaveOptionsBuilt() {
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (qobject_cast<SaveOption*>(window) != nullptr) ++count;
  }
  return count;
}

TEST(Startup, WindowsAreBuiltWhenFirstShown) {
  ScriptedPrompts prompts;
  FormMain main;
  // Each counter can only be 0 or 1, because its callback builds a form just once. A 0 therefore
  // means that the callback has not run at all.
  int viewers_built = 0;
  int speed_dialogs_built = 0;
  std::unique_ptr<Form> viewer;
  std::unique_ptr<Form> speed_dialog;
  // The test owns both forms through the unique_ptrs and hands out plain pointers. They are
  // declared after main, so they are destroyed before it.
  main.SetViewer([&]() -> Form* {
    if (!viewer) {
      ++viewers_built;
      viewer = std::make_unique<Form>(FormBorder::FixedToolWindow, 5085, 6300);
    }
    return viewer.get();
  });
  main.SetSpeedDialog([&]() -> Form* {
    if (!speed_dialog) {
      ++speed_dialogs_built;
      speed_dialog = std::make_unique<Form>(FormBorder::FixedToolWindow, 4695, 840);
    }
    return speed_dialog.get();
  });
  main.ShowForm();
  EXPECT_EQ(viewers_built, 0);
  EXPECT_EQ(speed_dialogs_built, 0);
  EXPECT_EQ(SaveOptionsBuilt(), 0);

  // The second trigger asks for a viewer that already exists and must leave it visible.
  main.Open->trigger();
  main.Open->trigger();
  main.Option1->trigger();
  main.Saveas->trigger();
  EXPECT_EQ(viewers_built, 1);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(speed_dialogs_built, 1);
  EXPECT_TRUE(speed_dialog->isVisible());
  EXPECT_EQ(SaveOptionsBuilt(), 1);
  EXPECT_TRUE(main.saveOption().isVisible());
}

TEST(Startup, TheProgramIconIsOneIconForEveryWindow) {
  // Copies of a QIcon share its cache key, while an icon built anew gets another, so equal keys
  // prove one shared icon.
  const QIcon icon = ProgramIcon();
  EXPECT_EQ(ProgramIcon().cacheKey(), icon.cacheKey());
  FormMain main;
  EXPECT_EQ(main.windowIcon().cacheKey(), icon.cacheKey());
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {256, 256}}));
  // No rendering is 24 pixels wide, so that picture has to be scaled to size. 300 exceeds the
  // largest rendering, and the picture stays at 256.
  for (const int side : {16, 24, 48, 300}) {
    const QPixmap picture = icon.pixmap(QSize(side, side));
    EXPECT_FALSE(picture.isNull()) << side;
    EXPECT_EQ(picture.width(), std::min(side, 256)) << side;
  }
  EXPECT_FALSE(icon.pixmap(QSize(32, 32), QIcon::Disabled).isNull());
}

}  // namespace
}  // namespace tegami::testing
