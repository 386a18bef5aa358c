#pragma once

class QPushButton;
class QWidget;
class TWaitIndicator;

// The save's busy line, as the layout builds it in the bottom panel, hidden: its text
// and bar, and "Interrompi". The dialog's TSaveWait shows it and acts on the button.
struct TBusyLine {
    QWidget* PanelSalvataggio = nullptr;
    TWaitIndicator* waitSalvataggio = nullptr;
    QPushButton* btnInterrompi = nullptr;
};
