#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace tegami::testing {

// What a screen reader is told of `object`: the name of its accessible
// interface, empty when it has none.
QString AccessibleName(QObject* object);

// The text a screen reader reads from `object` through its text interface;
// a null text when it has none.
QString AccessibleText(QObject* object);

// The controls in the accessibility tree of `window` that take the focus and
// have no name, as "objectName (class)": what a screen reader would announce
// only by their kind.
QStringList UnnamedFocusableControls(QWidget* window);

// The control that Tab moves to from `from`: the next one in the focus chain
// that takes the focus by Tab and is enabled and visible; `from` itself when
// there is none.
QWidget* NextTabStop(QWidget* from);

}  // namespace tegami::testing
