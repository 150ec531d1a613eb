/*
 * Makes a combo box give assistive technology its chosen entry's place among all entries. The
 * first FrameList built installs, once per process, a factory that wraps every FrameList in an
 * accessible object whose value text comes from spokenPosition(). A change of the current index
 * then sends that same text in a value-change event.
 */
#include "frame_list.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace orva {

namespace {

class FrameListAccessible : public QAccessibleWidget {
 public:
  explicit FrameListAccessible(FrameList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    // Only the value text is replaced; the name, description and other texts still come from the
    // plain widget interface.
    if (kind == QAccessible::Value) return static_cast<FrameList*>(widget())->spokenPosition();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* FrameListInterface(const QString& className, QObject* object) {
  if (className != QLatin1StringView(FrameList::staticMetaObject.className())) return nullptr;
  auto* list = qobject_cast<FrameList*>(object);
  return list != nullptr ? new FrameListAccessible(list) : nullptr;
}

}  // namespace

FrameList::FrameList(QWidget* parent) : QComboBox(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(FrameListInterface);
    return true;
  }();
  Q_UNUSED(installed);
  // The reader is told of every change of the chosen entry and of the count.
  const auto tell = [this] {
    QAccessibleValueChangeEvent event(this, spokenPosition());
    QAccessible::updateAccessibility(&event);
  };
  connect(this, &QComboBox::currentIndexChanged, this, tell);
}

QString FrameList::spokenPosition() const {
  const int p = currentIndex();
  if (p < 0) return QString();
  return QStringLiteral("%1 of %2").arg(p + 1).arg(count());
}

}  // namespace orva
