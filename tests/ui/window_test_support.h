#pragma once

#include <QAction>
#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

#include "ui/channel_chart.h"
#include "ui/form1.h"
#include "ui/message_pane.h"
#include "ui/vb_color.h"
#include "ui/window_run_observer.h"

namespace orva::testing {

// A window whose file dialog answers with the paths a test gives it, one per
// "Open Text File"; "" stands for a cancelled dialog.
struct WindowUnderTest {
  std::unique_ptr<Form1> window = std::make_unique<Form1>();
  QStringList answers;
  int dialogs = 0;

  WindowUnderTest() {
    window->SetFileChooser([this](QWidget*) {
      ++dialogs;
      return answers.isEmpty() ? QString() : answers.takeFirst();
    });
  }

  template <typename T>
  T* find(const QString& name) const {
    T* child = window->findChild<T*>(name);
    if (!child) qFatal("no control named %s", qPrintable(name));
    return child;
  }
  QString text(const QString& lineEditName) const { return find<QLineEdit>(lineEditName)->text(); }
  QAction* action(const QString& name) const { return find<QAction>(name); }
  QComboBox* frameList() const { return find<QComboBox>(QStringLiteral("Combo1")); }
  MessagePane* pane() const { return find<MessagePane>(QStringLiteral("RichTextBox1")); }
  ChannelChart* chart() const { return find<ChannelChart>(QStringLiteral("MSChart1")); }
  QString chartCaption() const { return find<QGroupBox>(QStringLiteral("Frame1"))->title(); }

  // The command as the user gives it, with the dialog answering path.
  void open(const QString& path) {
    answers.append(path);
    action(QStringLiteral("MenuTextFileOpen"))->trigger();
  }

  QStringList frames() const {
    QStringList entries;
    for (int i = 0; i < frameList()->count(); ++i) entries.append(frameList()->itemText(i));
    return entries;
  }

  QStringList values() const {
    QStringList texts;
    for (int i = 0; i < 20; ++i) texts.append(text(QStringLiteral("Text1_%1").arg(i)));
    return texts;
  }
};

inline QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString CopyFixture(const QTemporaryDir& dir, const QString& name) {
  return WriteFile(dir.filePath(name), ReadFile(QStringLiteral(ORVA_FIXTURES "/") + name));
}

// count reports of type "00" for ORVA-1, field 1 running from 1 to count, so
// frame n carries channel 1 = T(n).
inline QByteArray FrameLines(int count) {
  QByteArray log;
  for (int n = 1; n <= count; ++n) {
    log += "2007-12-03 14:22:41 ORVA-1>APRS,ARISS:T#" +
           QByteArray::number(n % 1000).rightJustified(3, '0') + "," + QByteArray::number(n) +
           ",200,050,000,255,00110000\r\n";
  }
  return log;
}

// The pane's text, and beside it one letter per character for its colour:
// B blue, R red, Y yellow, ? anything else; a line break stands as itself in both.
// The line each run starts with is left out (withSeparators keeps it, as S).
struct PaneContent {
  QString text;
  QString colours;
};

inline QChar ColourCode(const QColor& colour) {
  if (colour == FromBgr(WindowRunObserver::kEchoColour)) return QLatin1Char('B');
  if (colour == FromBgr(WindowRunObserver::kMessageColour)) return QLatin1Char('R');
  if (colour == FromBgr(WindowRunObserver::kSeparatorColour)) return QLatin1Char('S');
  if (colour == FromBgr(WindowRunObserver::kNoticeColour)) return QLatin1Char('Y');
  return QLatin1Char('?');
}

inline PaneContent ReadPane(const QPlainTextEdit* pane, bool withSeparators = false) {
  PaneContent content;
  for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
    const auto first = block.begin();
    if (!withSeparators && !first.atEnd() &&
        ColourCode(first.fragment().charFormat().foreground().color()) == QLatin1Char('S')) {
      continue;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      content.text += fragment.text();
      content.colours +=
          QString(fragment.length(), ColourCode(fragment.charFormat().foreground().color()));
    }
    if (block.next().isValid()) {
      content.text += QLatin1Char('\n');
      content.colours += QLatin1Char('\n');
    }
  }
  return content;
}

inline QString Repeat(QChar code, const QString& like) {
  QString out = like;
  for (QChar& c : out) {
    if (c != QLatin1Char('\n')) c = code;
  }
  return out;
}

}  // namespace orva::testing
