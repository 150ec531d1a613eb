// Every text of the window stays readable under a light and a dark desktop
// palette: a contrast of at least 4.5:1 between each text and what it is
// drawn on, measured as the WCAG does.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "info/info_dialog.h"
#include "ui/appearance.h"
#include "ui/dark_palette.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a widget without a background of its own is drawn on: the nearest
// widget up its parents that fills its background, or the window.
QColor Behind(const QWidget* widget) {
  const QWidget* w = widget;
  while (!w->autoFillBackground() && !w->isWindow()) w = w->parentWidget();
  return w->palette().color(w->backgroundRole());
}

struct Pair {
  QString what;
  QColor text;
  QColor back;
};

// The text and background colours of every control that shows text.
QList<Pair> TextPairs(const orva::Form1& window) {
  QList<Pair> pairs;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const QPalette& p = w->palette();
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    if (qobject_cast<QLineEdit*>(w)) {
      pairs.append({name, p.color(QPalette::Text), p.color(QPalette::Base)});
    } else if (qobject_cast<QPushButton*>(w) ||
               (qobject_cast<QComboBox*>(w) && !static_cast<QComboBox*>(w)->isEditable())) {
      pairs.append({name, p.color(QPalette::ButtonText), p.color(QPalette::Button)});
    } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
               qobject_cast<QGroupBox*>(w) || qobject_cast<QMenuBar*>(w)) {
      pairs.append({name, p.color(w->foregroundRole()), Behind(w)});
    } else if (auto* pane = qobject_cast<orva::MessagePane*>(w)) {
      const QColor back = p.color(QPalette::Base);
      pairs.append({name, p.color(QPalette::Text), back});
      for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
          pairs.append({name + QStringLiteral(" text"),
                        it.fragment().charFormat().foreground().color(), back});
        }
      }
    }
  }
  return pairs;
}

}  // namespace

Q_DECLARE_METATYPE(QPalette)

class ContrastTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The remembered appearance goes into a settings file of the test's own.
    qputenv("XDG_CONFIG_HOME", settingsDir_.path().toLocal8Bit());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    light_ = QApplication::style()->standardPalette();
  }

  void cleanup() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(light_);
  }

  // Settings → Appearance sets light or dark and keeps the choice; under
  // both every text reads at 4.5:1, and the channel buttons' outlines stand
  // out from the window at 3:1.
  void appearanceChoiceIsReadableAndKept_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("stored");
    QTest::newRow("dark") << "AppearanceDark" << true << int(orva::Appearance::Dark);
    QTest::newRow("light") << "AppearanceLight" << false << int(orva::Appearance::Light);
  }

  void appearanceChoiceIsReadableAndKept() {
    QFETCH(QString, item);
    QFETCH(bool, dark);
    QFETCH(int, stored);
    auto w = std::make_unique<WindowUnderTest>();
    w->action(item)->trigger();
    QCOMPARE(QApplication::palette().color(QPalette::Window).lightness() < 128, dark);
    QCOMPARE(int(orva::StoredAppearance()), stored);
    // A new window shows the choice as checked.
    w = std::make_unique<WindowUnderTest>();
    QVERIFY(w->action(item)->isChecked());

    w->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
    for (const Pair& pair : TextPairs(*w->window)) {
      const double ratio = Contrast(pair.text, pair.back);
      QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                            .arg(pair.what, pair.text.name(), pair.back.name())
                                            .arg(ratio, 0, 'f', 2)));
    }
    auto* button = w->find<QRadioButton>(QStringLiteral("Option1_3"));
    QVERIFY(!button->isChecked());
    const QImage image = button->grab().toImage();
    const QColor back = Behind(button);
    double strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        strongest = std::max(strongest, Contrast(image.pixelColor(x, y), back));
      }
    }
    QVERIFY2(strongest >= 3.0, qPrintable(QString::number(strongest)));
  }

  void everyTextIsReadable_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << light_;
    QTest::newRow("dark") << orva::DarkPalette();
  }

  void everyTextIsReadable() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QTemporaryDir dir;
    WindowUnderTest w;
    // A run with red and yellow messages and blue lines, and one highlighted
    // value box.
    const QString beacon = WriteFile(dir.filePath(QStringLiteral("beacon.txt")),
                                     "ORVA-1 beacon\r\nORVA-1 T#001,,1,2,3,4,00000000\r\n");
    w.open(beacon);
    w.open(dir.filePath(QStringLiteral("missing.txt")));
    w.find<QRadioButton>(QStringLiteral("Option1_5"))->click();

    QList<Pair> pairs = TextPairs(*w.window);
    QVERIFY(pairs.size() > 80);
    // The Info dialog's links, in the palette's link colour.
    w.action(QStringLiteral("MnuInfo"))->trigger();
    orva::InfoDialog* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<orva::InfoDialog*>(top)) info = dialog;
    }
    QVERIFY(info != nullptr);
    for (const char* name : {"Label4", "Label5"}) {
      auto* link = info->findChild<QLabel*>(QLatin1StringView(name));
      QVERIFY(link != nullptr);
      pairs.append(
          {QLatin1StringView(name), link->palette().color(link->foregroundRole()), Behind(link)});
    }
    for (const Pair& pair : pairs) {
      const double ratio = Contrast(pair.text, pair.back);
      QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                            .arg(pair.what, pair.text.name(), pair.back.name())
                                            .arg(ratio, 0, 'f', 2)));
    }
  }

 private:
  QTemporaryDir settingsDir_;
  QPalette light_;
};

QTEST_MAIN(ContrastTest)
#include "test_contrast.moc"
