// The dialog's controls, placed at fixed positions on a fixed-size window; the dialog
// (UMain.cpp) wires them.

#include "UMain.h"

#include "DialogButton.h"
#include "DialogFont.h"
#include "ProgramWindow.h"
#include "TypingLimit.h"
#include "WaitIndicator.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int ClientWidth = 600;
constexpr int ClientHeight = 404;
constexpr int PanelHeight = 41;
constexpr int LabelX = 12;
constexpr int ControlX = 228;
constexpr QSize ControlSize(274, 23);
constexpr int FirstRowY = 14;
constexpr int RowPitch = 36;
constexpr int LabelDrop = 4;

} // namespace

void TfrmMain::CreateControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(DialogFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    PageControlMain = new QTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    PageControlMain->setGeometry(0, 0, ClientWidth, ClientHeight - PanelHeight);
    const std::array<std::pair<const char*, const char*>, 3> tabSheets = {{
        {"TabSheetStampaUbicazioni", "Stampa ubicazioni"},
        {"TabSheetAltreImpostazioni", "Altre impostazioni"},
        {"TabSheetAggOutletBrenzal", "AggOutletBrenzal"},
    }};
    for (const auto& [name, caption] : tabSheets) {
        auto* tabSheet = new QWidget;
        tabSheet->setObjectName(QLatin1String(name));
        tabSheet->setAccessibleName(QString::fromUtf8(caption));
        PageControlMain->addTab(tabSheet, QString::fromUtf8(caption));
    }
    // As the focus enters a page a screen reader names the pages' container (a layered
    // pane) and passes over the page itself: the container carries the shown page's
    // caption.
    auto* pageStack = PageControlMain->findChild<QStackedWidget*>();
    const auto namePageStack = [this, pageStack](int index) {
        pageStack->setAccessibleName(PageControlMain->tabText(index));
    };
    connect(PageControlMain, &QTabWidget::currentChanged, pageStack, namePageStack);
    namePageStack(PageControlMain->currentIndex());
    for (TSetting& setting : FSettings)
        setting.control = CreateSettingRow(PageControlMain->widget(setting.row->tabIndex), *setting.row);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);
    btnChiudi = CreateDialogButton(Panel1, "btnChiudi", QStringLiteral("Memorizza Chiudi"), {466, 7});
    ButtonAnnullaChiudi =
        CreateDialogButton(Panel1, "ButtonAnnullaChiudi", QStringLiteral("Annulla e Chiudi"), {330, 7});
    FBusyLine = CreateBusyLine(*Panel1);

    SetTabOrder();
    PageControlMain->setFocus();
    CentreOnScreen(*this);
}

TBusyLine TfrmMain::CreateBusyLine(QWidget& panel)
{
    // In the free left part of the bottom panel. Beside "Interrompi": the text in two
    // lines (every setting's text fits them, the seconds included), a slim moving bar
    // under it, the two centred on the panel. Its height is worked out rather than
    // asked of its layout, which would lay the line out now, on the way to a start
    // that may never save.
    TBusyLine line;
    const int panelHeight = panel.height();
    line.PanelSalvataggio = new QWidget(&panel);
    line.PanelSalvataggio->setObjectName(QStringLiteral("PanelSalvataggio"));
    line.PanelSalvataggio->setGeometry(8, 0, 316, panelHeight);
    constexpr int BarGap = 1;
    constexpr int BarHeight = 5;
    const int textHeight = 2 * panel.fontMetrics().lineSpacing();
    line.waitSalvataggio =
        new TWaitIndicator(QStringLiteral("Salvataggio"), FTimings.showSecondsFrom, line.PanelSalvataggio);
    line.waitSalvataggio->label()->setWordWrap(true);
    line.waitSalvataggio->label()->setFixedHeight(textHeight);
    line.waitSalvataggio->layout()->setSpacing(BarGap);
    line.waitSalvataggio->bar()->setFixedHeight(BarHeight);
    const int busyHeight = textHeight + BarGap + BarHeight;
    line.waitSalvataggio->setGeometry(0, (panelHeight - busyHeight) / 2, 220, busyHeight);
    line.btnInterrompi = CreateDialogButton(line.PanelSalvataggio, "btnInterrompi", QStringLiteral("Interrompi"),
                                            {226, 7}, QSize(90, DialogButtonSize.height()));
    line.btnInterrompi->setCursor(Qt::ArrowCursor);
    // Focused as the busy line shows: a screen reader says what the save is writing
    // with the button. The description follows the save as it moves on.
    connect(line.waitSalvataggio, &TWaitIndicator::textChanged, line.btnInterrompi, &QWidget::setAccessibleDescription);
    line.PanelSalvataggio->hide();
    return line;
}

QWidget* TfrmMain::CreateSettingRow(QWidget* tabSheet, const TSettingRow& setting)
{
    const int y = FirstRowY + (setting.row - 1) * RowPitch;
    QWidget* control = nullptr;
    if (setting.kind == TControlKind::PrinterModeList) {
        cmbModoSceltaStampante = new QComboBox(tabSheet);
        // On Linux Qt names a combo box by its value and a screen reader names it by its
        // label instead, so the value is said only as its description.
        connect(cmbModoSceltaStampante, &QComboBox::currentTextChanged, cmbModoSceltaStampante,
                &QWidget::setAccessibleDescription);
        cmbModoSceltaStampante->addItems({QStringLiteral("driver"), QStringLiteral("socket")});
        control = cmbModoSceltaStampante;
    } else {
        auto* edit = new QLineEdit(tabSheet);
        // First, before assistive technology can ask for the edit: its interface is
        // chosen by the echo mode (AccessibilityFactory.h).
        if (setting.kind == TControlKind::PasswordEdit)
            edit->setEchoMode(QLineEdit::Password);
        edit->setValidator(new TTypingLimit(setting.maximumLength, edit));
        control = edit;
    }
    const QString controlName = QLatin1String(setting.controlName);
    control->setObjectName(controlName);
    control->setGeometry(QRect(QPoint(ControlX, y), ControlSize));

    auto* label = new QLabel(QString::fromUtf8(setting.caption), tabSheet);
    label->setObjectName(QStringLiteral("lbl") + controlName.mid(3));
    label->move(LabelX, y + LabelDrop);
    label->adjustSize();
    label->setBuddy(control);
    return control;
}

void TfrmMain::SetTabOrder()
{
    std::vector<const TSetting*> visits;
    for (const TSetting& setting : FSettings)
        visits.push_back(&setting);
    std::ranges::sort(visits, {},
                      [](const TSetting* setting) { return std::pair(setting->row->tabIndex, setting->row->tabStop); });
    QWidget* previous = PageControlMain;
    for (const TSetting* setting : visits) {
        QWidget::setTabOrder(previous, setting->control);
        previous = setting->control;
    }
    QWidget::setTabOrder(previous, btnChiudi);
    QWidget::setTabOrder(btnChiudi, ButtonAnnullaChiudi);
}
