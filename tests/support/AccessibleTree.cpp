/*
 * Asks Qt's accessibility tree and focus chain what a screen reader or the Tab key would reach,
 * for use in test assertions. An object without an accessible interface gives an empty result.
 */
#include "support/AccessibleTree.h"

#include <QAccessible>
#include <QWidget>

namespace tegami::testing {
namespace {

// Depth first, a parent before its children. A node that is invisible or takes no focus is not
// reported, but its children are still visited.
void CollectUnnamed(QAccessibleInterface* node, QStringList& unnamed) {
  if (node == nullptr) return;
  const QAccessible::State state = node->state();
  if (state.focusable && !state.invisible && node->text(QAccessible::Name).isEmpty()) {
    QObject* object = node->object();
    unnamed << QStringLiteral("%1 (%2)").arg(object != nullptr ? object->objectName() : QString(),
                                             object != nullptr ? QString::fromLatin1(object->metaObject()->className())
                                                               : QStringLiteral("?"));
  }
  for (int i = 0; i < node->childCount(); ++i) CollectUnnamed(node->child(i), unnamed);
}

}  // namespace

QString AccessibleName(QObject* object) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
  return node != nullptr ? node->text(QAccessible::Name) : QString();
}

QString AccessibleText(QObject* object) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
  QAccessibleTextInterface* text = node != nullptr ? node->textInterface() : nullptr;
  return text != nullptr ? text->text(0, text->characterCount()) : QString();
}

QStringList UnnamedFocusableControls(QWidget* window) {
  QStringList unnamed;
  CollectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
  return unnamed;
}

QWidget* NextTabStop(QWidget* from) {
  QWidget* next = from->nextInFocusChain();
  // The focus chain is a ring, so the walk ends at `from` at the latest. Qt::StrongFocus includes
  // the TabFocus bit and so passes the mask.
  while (next != from && ((next->focusPolicy() & Qt::TabFocus) == 0 || !next->isEnabled() || !next->isVisible())) {
    next = next->nextInFocusChain();
  }
  return next;
}

}  // namespace tegami::testing
