#pragma once

#include <array>

// The twelve settings of the dialog, in the order they are loaded and saved.

enum class TControlKind { Edit, PasswordEdit, PrinterModeList };

struct TSettingRow {
    const char* settingName; // NOME in TABX
    int tabIndex;            // 0 "Stampa ubicazioni", 2 "AggOutletBrenzal"
    int row;                 // from 1, top to bottom
    int tabStop;             // from 1, the Tab key's visiting order on its tab
    const char* caption;     // the label's
    const char* controlName; // the label is named with "lbl" in place of the prefix
    TControlKind kind;
    int maximumLength; // what the operator can type; 0 for the list
};

inline constexpr std::array<TSettingRow, 12> SettingsCatalogue = {{
    {"StampaUbicMagazzinoPredefinito", 0, 1, 4, "Magazzino predefinito:", "edtMagazzinoPredefinito", TControlKind::Edit,
     128},
    {"StampaUbicModoSceltaStampante", 0, 2, 1, "Modo scelta stampante predefinito:", "cmbModoSceltaStampante",
     TControlKind::PrinterModeList, 0},
    {"StampaUbicDriverStampantePredefinito", 0, 3, 2, "Driver stampante predefinito:", "edtDriverStampantePredefinito",
     TControlKind::Edit, 128},
    {"StampaUbicIpStampantePredefinito", 0, 4, 3, "IP stampante predefinito:", "edtIpStampantePredefinito",
     TControlKind::Edit, 128},
    {"StampaUbicPortaSocketPredefinita", 0, 5, 5, "Porta per socket predefinita:", "edtPortaSocketPredefinita",
     TControlKind::Edit, 128},
    {"AggOutletBrenzalIDApertura", 2, 1, 1, "ID apertura:", "edtAggOutletBrenzalIDApertura", TControlKind::Edit, 128},
    {"AggOutletBrenzalMagazzino", 2, 2, 2, "Magazzino:", "edtAggOutletBrenzalMagazzino", TControlKind::Edit, 128},
    {"AggOutletBrenzalSitoUrl", 2, 3, 3, "Sito URL:", "edtAggOutletBrenzalSitoUrl", TControlKind::Edit, 255},
    {"AggOutletBrenzalSitoUtente", 2, 4, 4, "Sito utente:", "edtAggOutletBrenzalSitoUtente", TControlKind::Edit, 128},
    {"AggOutletBrenzalSitoPasswordApplicazione", 2, 5, 5,
     "Sito password applicazione:", "edtAggOutletBrenzalSitoPasswordApplicazione", TControlKind::PasswordEdit, 255},
    {"AggOutletBrenzalSitoPaginaIdIta", 2, 6, 6, "Sito pagina ID ITA:", "edtAggOutletBrenzalSitoPaginaIdIta",
     TControlKind::Edit, 128},
    {"AggOutletBrenzalSitoPaginaIdEn", 2, 7, 7, "Sito pagina ID EN:", "edtAggOutletBrenzalSitoPaginaIdEn",
     TControlKind::Edit, 128},
}};
