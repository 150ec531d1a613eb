#pragma once

#include <QProxyStyle>
#include <optional>

namespace orva {

// Settings → Appearance: follow the desktop, or light or dark whatever the
// desktop does. The choice is kept between program runs.
enum class Appearance { System, Light, Dark };

Appearance StoredAppearance();
void StoreAppearance(Appearance appearance);

// The desktop's colour scheme as the freedesktop portal tells it: true for
// dark, false for light, nothing when no portal answers or it has no
// preference.
std::optional<bool> PortalPrefersDark();

// Sets the program's style and palette. System follows the portal where it
// answers, else the palette the platform theme gave at start.
void ApplyAppearance(Appearance appearance);

// Draws the outline of radio buttons and check boxes at 3:1 against the
// window under Fusion, whose own outline is too faint (1.2:1 on a dark
// palette).
class OutlinedIndicatorStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace orva
