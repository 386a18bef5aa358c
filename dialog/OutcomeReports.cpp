/*
 * Turns the outcome of a save or of a close into the Italian text the operator reads. SaveReport
 * picks a sentence by the outcome's kind, and the helpers above it add what happened to the
 * settings before and after the one concerned, judged by its position. The failure's own message,
 * where the kind has one to show, follows on a new line. Nothing is displayed or changed here: the
 * functions only build strings.
 */
#include "OutcomeReports.h"

#include "Settings.h"

#include "storage/WaitTimings.h"

namespace {

// What the settings around the setting `index` are, as the end of a sentence: `before`
// says what those before it are, and those after it were not tried.
QString AroundIt(const TSettings& settings, TSettingIndex index, const QString& before)
{
    // `before` must come without its full stop, since this function ends the sentence. With the
    // first of several settings the result is "nessuna impostazione è stata salvata, le successive
    // non sono state tentate."; with the last one, only a full stop is added.
    if (settings.isLast(index))
        return before + u'.';
    return before + QStringLiteral(", le successive non sono state tentate.");
}

// The settings before `index` saved, those after it not tried.
QString WhatWasSaved(const TSettings& settings, TSettingIndex index)
{
    // Settings are saved in index order, so index 0 means that none was saved before the failure.
    return AroundIt(settings, index,
                    index.value == 0 ? QStringLiteral("nessuna impostazione è stata salvata")
                                     : QStringLiteral("le impostazioni precedenti sono state salvate"));
}

// The message is appended, never passed through arg(), so a percent sign followed by a digit in it
// is not taken for a placeholder.
QString WithMessage(const QString& report, const QString& message)
{
    return report + QStringLiteral("\r\n") + message;
}

// Once the link is lost, what the operator can do: the edit is not lost.
const QString SaveAgain =
    QStringLiteral(" Il prossimo salvataggio riapre la connessione e salva di nuovo tutte le impostazioni.");

// "Interrompi" stopped the save before the setting `index`.
QString InterruptedReport(const TSettings& settings, TSettingIndex index)
{
    // These texts carry their own full stop because they don't pass through AroundIt.
    const QString before = index.value == 0 ? QStringLiteral("nessuna impostazione è stata salvata.")
                                            : QStringLiteral("le impostazioni precedenti sono state salvate.");
    // The two-argument arg() fills both places in one pass, so a "%2" inside a caption would stay
    // as it is.
    return QStringLiteral("Salvataggio interrotto prima di %1: %2").arg(settings[index].caption, before);
}

// The link broke while the setting `index` was being committed.
QString UnconfirmedReport(const TSettings& settings, TSettingIndex index, const QString& message)
{
    // The setting itself may be saved.
    const QString before = index.value == 0 ? QStringLiteral("nessun'altra impostazione è stata salvata")
                                            : QStringLiteral("le impostazioni precedenti sono state salvate");
    // Here `index` is the setting in doubt, so the sentence speaks only of its neighbours.
    // SaveAgain begins with a space and joins this first paragraph, ahead of the line break and
    // the message.
    return WithMessage(QStringLiteral("Esito del salvataggio di %1 sconosciuto: la connessione si è interrotta mentre "
                                      "il server lo confermava, l'impostazione può essere stata salvata o no; %2")
                               .arg(settings[index].caption, AroundIt(settings, index, before)) +
                           SaveAgain,
                       message);
}

} // namespace

QString StartFailurePrefix()
{
    return QStringLiteral("Impossibile inizializzare Corvella:");
}

QString SaveFailurePrefix()
{
    return QStringLiteral("Errore durante il salvataggio automatico:");
}

// Kinds that speak of one setting use `index` for its caption and for what was saved around it;
// the two failed reconnections ignore it, as no setting was saved. `stalledAfter` is only quoted
// in the text as the time waited, so it must be the limit the caller really applied.
QString SaveReport(const TSettings& settings, const TSaveOutcome& outcome, std::chrono::milliseconds stalledAfter)
{
    const TSettingIndex index = outcome.setting;
    const QString& message = outcome.message;
    switch (outcome.kind) {
    case TSaveOutcome::TKind::Interrupted:
        return InterruptedReport(settings, index);
    case TSaveOutcome::TKind::Unconfirmed:
        return UnconfirmedReport(settings, index, message);
    case TSaveOutcome::TKind::NotAttached:
        return WithMessage(
            QStringLiteral("Riconnessione al server non riuscita: nessuna impostazione è stata salvata."), message);
    // A timeout is described by the limit itself, so the outcome's message is not used.
    case TSaveOutcome::TKind::NotReattachedInTime:
        return WithMessage(
            QStringLiteral("Riconnessione al server non riuscita: nessuna impostazione è stata salvata."),
            QStringLiteral("Il server non ha risposto entro %1: la connessione non è stata riaperta.")
                .arg(InSeconds(stalledAfter)));
    // Chained arg() calls each replace the lowest-numbered marker left, in all its places: the
    // first puts the caption at both %1, the next the seconds at %2, the last the state of the
    // other settings at %3. Their order must follow the numbers.
    case TSaveOutcome::TKind::NotStopped:
        return WithMessage(
            QStringLiteral("Il server non ha smesso di attendere dopo \"Interrompi\": stava salvando %1 nella tabella "
                           "TABX, che un'altra transazione può tenere riservata o bloccata (o la rete non risponde). "
                           "Dopo %2 la connessione è stata chiusa senza salvare %1: %3")
                    .arg(settings[index].caption)
                    .arg(InSeconds(stalledAfter))
                    .arg(WhatWasSaved(settings, index)) +
                SaveAgain,
            message);
    case TSaveOutcome::TKind::LinkLost:
        return WithMessage(
            QStringLiteral("Salvataggio di %1 non riuscito, la connessione al server si è interrotta: %2")
                    .arg(settings[index].caption, WhatWasSaved(settings, index)) +
                SaveAgain,
            message);
    // These kinds take the general text after the switch, which doesn't promise a reconnection as
    // SaveAgain does.
    case TSaveOutcome::TKind::Saved:
    case TSaveOutcome::TKind::Refused:
        break;
    }
    // For the third of five settings this says that the previous ones were saved and the following
    // ones not tried, then gives the message.
    return WithMessage(QStringLiteral("Salvataggio di %1 non riuscito: %2")
                           .arg(settings[index].caption, WhatWasSaved(settings, index)),
                       message);
}

QString CloseReport(const TCloseOutcome& outcome, bool settingsSaved, std::chrono::milliseconds stalledAfter)
{
    // Only a stalled close gets a text composed here, with the limit in it; any other kind shows
    // its message unchanged.
    QString report = outcome.kind == TCloseOutcome::TKind::Stalled
                         ? QStringLiteral("Il server non ha confermato la chiusura della connessione entro %1: la "
                                          "connessione è stata interrotta.")
                               .arg(InSeconds(stalledAfter))
                         : outcome.message;
    // Once every setting is committed, the end of the connection is all that went wrong.
    if (settingsSaved)
        report += QStringLiteral("\r\nTutte le impostazioni sono state salvate.");
    // The line about saved settings may follow either text, so a failed close isn't mistaken for a
    // failed save.
    return report;
}
