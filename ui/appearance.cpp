#include "appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "dark_palette.h"
#include "program_settings.h"

namespace orva {

namespace {

const QString kSettingsKey = QStringLiteral("appearance");
// The portal answers within milliseconds where it runs; where it does not,
// the program must not wait long for it at start.
constexpr int kPortalTimeoutMs = 500;

struct Desktop {
  QString style;
  QPalette palette;
};

// What the platform gave before the program changed anything.
const Desktop& StartDesktop() {
  static const Desktop desktop{QApplication::style()->name(), QApplication::palette()};
  return desktop;
}

bool IsAdwaita(const QString& style) {
  return style.startsWith(QStringLiteral("adwaita"), Qt::CaseInsensitive);
}

void UseStyle(const QString& name, const std::optional<QPalette>& palette) {
  QStyle* base = QStyleFactory::create(name);
  if (base == nullptr) base = QStyleFactory::create(QStringLiteral("Fusion"));
  auto* style = new OutlinedIndicatorStyle(base);
  QApplication::setStyle(style);  // the application owns it
  QApplication::setPalette(palette.value_or(style->standardPalette()));
}

void UseLight() {
  const QString start = StartDesktop().style;
  UseStyle(IsAdwaita(start) ? QStringLiteral("Adwaita") : start, std::nullopt);
}

void UseDark() {
  // Adwaita has a dark form of its own; other styles get Fusion, which draws
  // with the palette it is given.
  if (IsAdwaita(StartDesktop().style)) {
    UseStyle(QStringLiteral("Adwaita-Dark"), std::nullopt);
  } else {
    UseStyle(QStringLiteral("Fusion"), DarkPalette());
  }
}

QColor OutlineFor(const QPalette& palette) {
  // Mid greys with at least 3:1 against light and against dark windows.
  return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xa0, 0xa0, 0xa0)
                                                           : QColor(0x76, 0x76, 0x76);
}

}  // namespace

Appearance StoredAppearance() {
  const QString value = ProgramSettings()->value(kSettingsKey).toString();
  if (value == QStringLiteral("light")) return Appearance::Light;
  if (value == QStringLiteral("dark")) return Appearance::Dark;
  return Appearance::System;
}

void StoreAppearance(Appearance appearance) {
  const char* names[] = {"system", "light", "dark"};
  ProgramSettings()->setValue(kSettingsKey, QLatin1StringView(names[static_cast<int>(appearance)]));
}

std::optional<bool> PortalPrefersDark() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  // The value comes wrapped in a variant, and in older portals in two.
  QVariant value = reply.arguments().front();
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  switch (value.toUInt()) {
    case 1:
      return true;
    case 2:
      return false;
    default:
      return std::nullopt;  // no preference
  }
}

void ApplyAppearance(Appearance appearance) {
  StartDesktop();
  switch (appearance) {
    case Appearance::Light:
      UseLight();
      return;
    case Appearance::Dark:
      UseDark();
      return;
    case Appearance::System:
      break;
  }
  if (const std::optional<bool> dark = PortalPrefersDark()) {
    if (*dark) {
      UseDark();
    } else {
      UseLight();
    }
    return;
  }
  UseStyle(StartDesktop().style, StartDesktop().palette);
}

void OutlinedIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                           QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox) return;
  // Only Fusion derives its outline from the window colour; other styles
  // draw theirs in other places and sizes, where a second ring would show.
  if (baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(QPen(OutlineFor(option->palette), 1.0));
  painter->setBrush(Qt::NoBrush);
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (element == PE_IndicatorRadioButton) {
    const qreal side = std::min(box.width(), box.height());
    painter->drawEllipse(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
  } else {
    painter->drawRect(box);
  }
  painter->restore();
}

}  // namespace orva
