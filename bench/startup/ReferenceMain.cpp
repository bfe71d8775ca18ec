// The reference for Tegami's start: a minimal Qt Widgets program with the
// composer's menus and a text box in a window of the composer's size.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menu_bar = new QMenuBar;
  QMenu* file = menu_bar->addMenu(QStringLiteral(u"ファイル"));
  file->addAction(QStringLiteral(u"新規作成"));
  file->addAction(QStringLiteral(u"開く"));
  file->addAction(QStringLiteral(u"名前を付けて保存"));
  file->addSeparator();
  file->addAction(QStringLiteral(u"閉じる"));
  menu_bar->addMenu(QStringLiteral(u"オプション"))->addAction(QStringLiteral(u"速度変更"));
  layout->setMenuBar(menu_bar);
  layout->addWidget(new QPlainTextEdit);
  window.setWindowTitle(QStringLiteral(u"無題"));
  window.resize(337, 395);
  window.show();
  return application.exec();
}
