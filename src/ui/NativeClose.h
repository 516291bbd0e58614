#pragma once
// Recognises the desktop's request to close a window (the close button, Alt+F4) among the native
// events of that window.
//
// Qt drops such a request while its window is blocked by a modal window (a progress window, a message
// box) and never asks again, so a window that must close whatever shows above it has to look at the
// native event itself. On X11 the request is a client message of type WM_PROTOCOLS carrying
// WM_DELETE_WINDOW. Elsewhere nothing is recognised and Qt's own handling stands.

#include <QByteArray>

namespace orvane {

bool isNativeCloseRequest(const QByteArray& eventType, void* message);

} // namespace orvane
