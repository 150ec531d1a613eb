#include "links.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace orva {

namespace {

LinkHandler& ReplacedHandler() {
  static LinkHandler handler;
  return handler;
}

// fromUserInput turns "www.…" into an http address, as a desktop shell does with such a text,
// and keeps "mailto:" links as they are. The desktop's answer is not looked at.
void HandToDesktop(const QString& target) {
  if (const LinkHandler& handler = ReplacedHandler()) {
    handler(target);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

QString WithoutBlanksAround(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first) == u' ') ++first;
  while (last > first && text.at(last - 1) == u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace

void OpenLink(const QString& address) {
  HandToDesktop(WithoutBlanksAround(address));
}

void SendMail(const QString& address) {
  HandToDesktop(QStringLiteral("mailto:") + address);
}

void SetLinkHandlerForTesting(LinkHandler handler) {
  ReplacedHandler() = std::move(handler);
}

}  // namespace orva
