/*
 * Shows speech errors in a message box without a parent, and shuts speech down in the
 * FreeResources closing phase.
 */
#include "client/desk/forms/ReadAloud.h"

#include "client/core/Lifecycle.h"
#include "client/desk/Speech.h"
#include "platform/ui/MessageBox.h"

void InstallReadAloud(TmainFrm &)
{
    setSpeechErrorHandler([](const QString &text) { ui::message(nullptr, text); });
    lifecycle::onClose(lifecycle::ClosePhase::FreeResources, [] { ShutdownSpeech(); });
}
