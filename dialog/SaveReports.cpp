#include "SaveReports.h"

namespace {

using TSaveFailure = TDatabaseWorker::TSaveFailure;

// What the settings around the setting `index` are, as the end of a sentence: `before`
// says what those before it are, and those after it were not tried.
QString AroundIt(const QStringList& captions, int index, const QString& before)
{
    if (index + 1 >= captions.size())
        return before + u'.';
    return before + QStringLiteral(", le successive non sono state tentate.");
}

// The settings before `index` saved, those after it not tried.
QString WhatWasSaved(const QStringList& captions, int index)
{
    return AroundIt(captions, index,
                    index == 0 ? QStringLiteral("nessuna impostazione è stata salvata")
                               : QStringLiteral("le impostazioni precedenti sono state salvate"));
}

QString WithMessage(const QString& report, const QString& message)
{
    return report + QStringLiteral("\r\n") + message;
}

// Once the link is lost, what the operator can do: the edit is not lost.
const QString SaveAgain =
    QStringLiteral(" Il prossimo salvataggio riapre la connessione e salva di nuovo tutte le impostazioni.");

} // namespace

QString InterruptedReport(const QStringList& captions, int index)
{
    const QString before = index == 0 ? QStringLiteral("nessuna impostazione è stata salvata.")
                                      : QStringLiteral("le impostazioni precedenti sono state salvate.");
    return QStringLiteral("Salvataggio interrotto prima di %1: %2").arg(captions[index], before);
}

QString UnconfirmedReport(const QStringList& captions, int index, const QString& message)
{
    // The setting itself may be saved.
    const QString before = index == 0 ? QStringLiteral("nessun'altra impostazione è stata salvata")
                                      : QStringLiteral("le impostazioni precedenti sono state salvate");
    return WithMessage(QStringLiteral("Esito del salvataggio di %1 sconosciuto: la connessione si è interrotta mentre "
                                      "il server lo confermava, l'impostazione può essere stata salvata o no; %2")
                               .arg(captions[index], AroundIt(captions, index, before)) +
                           SaveAgain,
                       message);
}

QString FailedReport(const QStringList& captions, int index, TSaveFailure why, const QString& message,
                     std::chrono::milliseconds stalledAfter)
{
    switch (why) {
    case TSaveFailure::NotAttached:
        return WithMessage(
            QStringLiteral("Riconnessione al server non riuscita: nessuna impostazione è stata salvata."), message);
    case TSaveFailure::NotStopped:
        return WithMessage(
            QStringLiteral("Il server non ha smesso di attendere dopo \"Interrompi\": stava salvando %1 nella tabella "
                           "TABX, che un'altra transazione può tenere riservata o bloccata (o la rete non risponde). "
                           "Dopo %2 la connessione è stata chiusa senza salvare %1: %3")
                    .arg(captions[index])
                    .arg(InSeconds(stalledAfter))
                    .arg(WhatWasSaved(captions, index)) +
                SaveAgain,
            message);
    case TSaveFailure::LinkLost:
        return WithMessage(
            QStringLiteral("Salvataggio di %1 non riuscito, la connessione al server si è interrotta: %2")
                    .arg(captions[index], WhatWasSaved(captions, index)) +
                SaveAgain,
            message);
    case TSaveFailure::Refused:
        break;
    }
    return WithMessage(
        QStringLiteral("Salvataggio di %1 non riuscito: %2").arg(captions[index], WhatWasSaved(captions, index)),
        message);
}
