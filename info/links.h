#pragma once

#include <QString>
#include <functional>

namespace orva {

// Opens a web address with the desktop's default handler, without the blanks (character 32
// only) around it; tabs and other white space stay.
void OpenLink(const QString& address);

// Starts a new mail with the desktop's default mail program: "mailto:" and the address exactly
// as given.
void SendMail(const QString& address);

// Everything OpenLink and SendMail hand to the desktop passes through one handler. Tests put
// their own in to see the exact text; an empty handler brings back the desktop.
using LinkHandler = std::function<void(const QString&)>;
void SetLinkHandlerForTesting(LinkHandler handler);

}  // namespace orva
