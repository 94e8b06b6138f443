// Construction of the main window: controls at their designed places (the right-hand column
// follows the right edge), the menu bar, and every command connected to its controller.
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "app/AboutForm.h"
#include "app/DataFileController.h"
#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/ExchangeController.h"
#include "app/HelpController.h"
#include "app/MeasurementController.h"
#include "app/PaintBox.h"
#include "app/PersonController.h"
#include "app/PrintController.h"
#include "app/WindowContext.h"
#include "app/WindowLifecycle.h"
#include "app/WindowPlacement.h"
#include "app/WorkspaceDisplay.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"

namespace tavlin {

namespace {

// The mnemonic of each chart kind in the print submenus, beside "&Všechny grafy".
constexpr const char* kChartMnemonics[kChartKindCount] = {"š", "D", "H", "2", "B", "1",
                                                          "n", "3", "l", "p", "ř", "o"};

// The caption with '&' before the first occurrence of `letter`, in either case.
QString WithMnemonic(const char* caption, const char* letter)
{
    QString text = QString::fromUtf8(caption);
    const qsizetype at = text.indexOf(QString::fromUtf8(letter), 0, Qt::CaseInsensitive);
    if (at >= 0) text.insert(at, QLatin1Char('&'));
    return text;
}

QString Padded(const char* caption, int blanks)
{
    return QString::fromUtf8(caption) + QString(blanks, u' ');
}

}  // namespace

TTavlin_Main::TTavlin_Main(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), workspace_(programFolder), layout_(QSize(kClientWidth, kClientHeight))
{
    setObjectName(QStringLiteral("Tavlin_Main"));
    setWindowTitle(QStringLiteral("Posuzování růstu dětí"));
    // The controls were laid out for an 8-point sans-serif face; larger faces would not fit.
    setFont(QFont(QStringLiteral("Arial"), 8));

    dialogs_ = std::make_unique<DesktopDialogs>(this);

    CreateControls();
    CreateMenus();
    CreateControllers();

    // Short confirmations that need no answer (a backup done) go to the status bar. It takes its
    // height from the client area, so that the window keeps the sizes it had without it.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    centralWidget()->setMinimumHeight(550 - statusBar()->sizeHint().height());

    // Designed client area; the menu bar comes on top of it and the status bar below.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TTavlin_Main::~TTavlin_Main()
{
    RunCommand([this] { lifecycle_->FormDestroy(); });
    // The chart view goes before the widgets it watches.
    chart_.reset();
}

bool TTavlin_Main::StartupLoaded() const
{
    return lifecycle_->StartupLoaded();
}

QString TTavlin_Main::SettingsPath() const
{
    return lifecycle_->SettingsPath();
}

void TTavlin_Main::CreateControllers()
{
    ChartControls chart;
    chart.paintBox = ui_.PaintBox1;
    chart.buttons = ui_.SB;
    chart.print = ui_.BitBtn1;
    chart.info = ui_.InfoButton;
    chart.lines = ui_.CheckBox1;
    chart.infants = ui_.CheckBox2;
    chart.correctedAge = Action(QStringLiteral("CorrectedAge"));
    chart.increments = ui_.IncrementsButton;
    chart_ = std::make_unique<ChartView>(workspace_, chart, this);
    display_ = std::make_unique<WorkspaceDisplay>(
        workspace_, *chart_,
        WorkspaceDisplay::Controls{ui_.LabeledEdit1,
                                   ui_.PaintBox1,
                                   ui_.SpeedButton5,
                                   {ui_.ChildGraph, ui_.RefGraphBoys, ui_.RefGraphGirls}},
        actions_);
    const WindowContext context{workspace_, *display_, dialogs_, settings_, *chart_, this};

    HelpEntries help;
    for (QAction* action : actions_)
        if (action->objectName().startsWith(QLatin1String("Met_"))) help.methodology << action;
    help.manual = Action(QStringLiteral("Help_list"));
    help.extData = Action(QStringLiteral("ExtDataProcessing"));
    help_ = std::make_unique<HelpController>(workspace_, this, help);
    help_->AboutForm()->onShowExtData = [this] { exchange_->ShowEvaluationEntries(); };

    PrintEntries print;
    print.setup = Action(QStringLiteral("PrinterSetup"));
    print.toPdf = Action(QStringLiteral("PrintToPdf"));
    print.preview = Action(QStringLiteral("PrintPreview"));
    printing_ = std::make_unique<PrintController>(context, print);

    exchange_ = std::make_unique<ExchangeController>(
        context, ExchangeController::EvaluationEntries{
                     Action(QStringLiteral("ExtDataProcessing")), Action(QStringLiteral("ExtDataFlags")),
                     Action(QStringLiteral("ExtDataVelocity")), Action(QStringLiteral("ExtDataSummary"))});
    persons_ = std::make_unique<PersonController>(context);
    measurements_ = std::make_unique<MeasurementController>(context);
    dataFiles_ = std::make_unique<DataFileController>(context);
    lifecycle_ = std::make_unique<WindowLifecycle>(context, *printing_, help_->AboutForm());
}

void TTavlin_Main::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setMinimumSize(kClientWidth, 550);
    client->installEventFilter(this);
    setCentralWidget(client);

    ui_.PaintBox1 = new TPaintBox(client);
    ui_.PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    layout_.Place(ui_.PaintBox1, QRect(2, 4, 566, 488), true, true, true);

    // The increment chart is reached from the charts of infants; the column of chart buttons
    // stays where it is (the toggle takes the free corner above it), and the chart area keeps
    // nothing but the chart.
    ui_.IncrementsButton = new QToolButton(client);
    ui_.IncrementsButton->setObjectName(QStringLiteral("IncrementsButton"));
    ui_.IncrementsButton->setText(QStringLiteral("Přírůstky"));
    ui_.IncrementsButton->setToolTip(QStringLiteral("Přírůstky mezi měřeními proti standardům WHO"));
    ui_.IncrementsButton->setCheckable(true);
    ui_.IncrementsButton->setVisible(false);
    layout_.Place(ui_.IncrementsButton, QRect(575, 3, 72, 21), true, false);
    connect(ui_.IncrementsButton, &QToolButton::clicked, this,
            [this] { RunCommand([this] { chart_->IncrementsClick(); }); });

    ui_.SpeedButton4 = new QToolButton(client);
    ui_.SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    ui_.SpeedButton4->setAutoRaise(true);
    // Its icon comes after the first paint (showEvent): the icon theme's lookup is the costliest
    // single step of the start.
    ui_.SpeedButton4->setToolTip(QStringLiteral("Konec programu"));
    layout_.Place(ui_.SpeedButton4, QRect(651, 4, 25, 25), true, false);
    connect(ui_.SpeedButton4, &QToolButton::clicked, this, [this] { RunCommand([this] { close(); }); });

    ui_.LabeledEdit1Label = new QLabel(QStringLiteral("Vybrané dítě"), client);
    ui_.LabeledEdit1Label->setObjectName(QStringLiteral("LabeledEdit1Label"));
    layout_.Place(ui_.LabeledEdit1Label, QRect(575, 24, 105, 15), true, false);
    ui_.LabeledEdit1 = new QLineEdit(client);
    ui_.LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    ui_.LabeledEdit1->setReadOnly(true);
    ui_.LabeledEdit1->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    ShowTextFromStart(ui_.LabeledEdit1);
    ui_.LabeledEdit1->installEventFilter(this);
    layout_.Place(ui_.LabeledEdit1, QRect(575, 40, 105, 21), true, false);

    for (int k = 0; k < kChartButtonCount; ++k) {
        auto* button = new QToolButton(client);
        button->setObjectName(QStringLiteral("SB%1").arg(k));
        button->setText(QString::fromUtf8(ChartButtonCaptions[k]));
        button->setCheckable(true);
        button->setEnabled(false);
        layout_.Place(button, QRect(575, 72 + 24 * k, 105, 22), true, false);
        ui_.SB[size_t(k)] = button;
        // One group, at most one down, and the down one can be released: Qt's exclusive
        // groups forbid the release, so the group is kept here.
        connect(button, &QToolButton::clicked, this, [this, button](bool down) {
            if (down)
                for (QToolButton* other : ui_.SB)
                    if (other && other != button) other->setChecked(false);
            RunCommand([this, button] { chart_->ChartButtonClick(button); });
        });
    }

    ui_.SpeedButton5 = new QToolButton(client);
    ui_.SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    ui_.SpeedButton5->setText(QStringLiteral("Tabulka dat"));
    ui_.SpeedButton5->setToolTip(QStringLiteral("Zobrazí tabulku naměřených a vypočtených dat"));
    ui_.SpeedButton5->setEnabled(false);
    layout_.Place(ui_.SpeedButton5, QRect(575, 366, 105, 25), true, false);
    connect(ui_.SpeedButton5, &QToolButton::clicked, this,
            [this] { RunCommand([this] { printing_->SpeedButton5Click(); }); });

    ui_.BitBtn1 = new QPushButton(QStringLiteral("Tisk grafu"), client);
    ui_.BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui_.BitBtn1->setToolTip(QStringLiteral("Vytiskne se zobrazený graf"));
    ui_.BitBtn1->setEnabled(false);
    layout_.Place(ui_.BitBtn1, QRect(575, 396, 105, 25), true, false);
    connect(ui_.BitBtn1, &QPushButton::clicked, this,
            [this] { RunCommand([this] { printing_->BitBtn1Click(); }); });

    ui_.InfoButton = new QPushButton(QStringLiteral("Info - kojené"), client);
    ui_.InfoButton->setObjectName(QStringLiteral("InfoButton"));
    ui_.InfoButton->setVisible(false);
    layout_.Place(ui_.InfoButton, QRect(575, 429, 105, 25), true, true);
    connect(ui_.InfoButton, &QPushButton::clicked, this,
            [this] { RunCommand([this] { help_->InfoButtonClick(); }); });

    ui_.CheckBox1 = new QCheckBox(QStringLiteral("Spojnice bodů"), client);
    ui_.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout_.Place(ui_.CheckBox1, QRect(570, 458, 97, 17), true, true);
    connect(ui_.CheckBox1, &QCheckBox::clicked, this,
            [this] { RunCommand([this] { chart_->LinesClick(); }); });

    ui_.CheckBox2 = new QCheckBox(QStringLiteral("Růst kojených"), client);
    ui_.CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ui_.CheckBox2->setToolTip(QStringLiteral("Vysvětlení v metodice"));
    layout_.Place(ui_.CheckBox2, QRect(570, 477, 106, 15), true, true);
    connect(ui_.CheckBox2, &QCheckBox::clicked, this,
            [this] { RunCommand([this] { chart_->InfantsClick(); }); });

    // Enter presses a focused button as Space does (Qt leaves Enter to a dialog's default button).
    for (QAbstractButton* button : client->findChildren<QAbstractButton*>())
        if (!qobject_cast<QCheckBox*>(button)) button->installEventFilter(this);
}

QAction* TTavlin_Main::AddEntry(QMenu* menu, const QString& name, const char* caption,
                                const std::function<void()>& command, bool enabled,
                                const QKeySequence& shortcut)
{
    auto* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    if (command) connect(action, &QAction::triggered, this, [command] { RunCommand(command); });
    actions_.push_back(action);
    return action;
}

QAction* TTavlin_Main::AddCheckEntry(QMenu* menu, const QString& name, const char* caption,
                                     const std::function<void()>& command)
{
    QAction* entry = AddEntry(menu, name, caption, command);
    entry->setCheckable(true);
    return entry;
}

void TTavlin_Main::AddPrintSubmenu(QMenu* submenu, const QString& prefix, int sex)
{
    // The selected child's charts, or the reference charts of one sex.
    const bool reference = sex >= 0;
    QAction* all = AddEntry(
        submenu, prefix + QLatin1Char('0'), "&Všechny grafy",
        [this, sex, reference] { reference ? printing_->RGB0Click(sex) : printing_->ChG0Click(); },
        reference);
    if (reference) all->setProperty("tag", 0);
    submenu->addSeparator();
    for (int n = 1; n <= kChartButtonCount; ++n) {
        const int kind = n - 1;
        // The reference entries come from the catalogue, which keeps the boys' odd names ("RGB_7").
        const ReferenceMenuItem& item = ReferenceMenuItems[size_t((reference ? sex : 0) * 13 + n)];
        const QString name = reference ? QString::fromLatin1(item.Name) : prefix + QString::number(n);
        QAction* entry = AddEntry(
            submenu, name, "",
            [this, sex, kind, reference] {
                reference ? printing_->RGB1Click(sex, kind) : printing_->ChG1Click(kind);
            },
            reference);
        entry->setText(WithMnemonic(ChartMenuCaptions[kind], kChartMnemonics[kind]));
        if (reference) entry->setProperty("tag", item.Tag);
    }
}

void TTavlin_Main::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto name = [](const char* latin1) { return QString::fromLatin1(latin1); };

    QMenu* database = bar->addMenu(Padded("&Databáze", 9));
    database->setObjectName(QStringLiteral("Database"));
    AddEntry(
        database, name("ChildSelect"), "&Výběr dítěte", [this] { persons_->ChildSelectClick(); }, false,
        QKeySequence(tr("Ctrl+S")));
    AddEntry(
        database, name("NewRecord"), "&Nový záznam osobních dat", [this] { persons_->NewRecordClick(); },
        true, QKeySequence(Qt::Key_F2));
    AddEntry(
        database, name("EditRecord"), "&Oprava záznamu osobních dat", [this] { persons_->EditRecordClick(); },
        false);
    AddEntry(
        database, name("DeletePersRecord"), "O&dstranění záznamu(ů)",
        [this] { persons_->DeletePersRecordClick(); }, false);
    AddEntry(
        database, name("Exportdat"), "&Export dat", [this] { exchange_->ExportdatClick(); }, false);
    AddEntry(
        database, name("ExtDataProcessing"), "Zpracování e&xterních dat",
        [this] { exchange_->ExtDataProcessingClick(); }, false)
        ->setVisible(false);
    // Whether the evaluation adds WHO's flags of implausible values ("--flags").
    AddCheckEntry(database, name("ExtDataFlags"), "Příznaky", nullptr)->setVisible(false);
    // Whether it adds the increments since each child's previous line ("--velocity").
    AddCheckEntry(database, name("ExtDataVelocity"), "Přírůstky", nullptr)->setVisible(false);
    // Whether it adds the survey's summary, a sheet of the workbook ("--summary").
    AddCheckEntry(database, name("ExtDataSummary"), "Souhrn populace", nullptr)->setVisible(false);
    database->addSeparator();
    AddEntry(
        database, name("ReturnToPreviousData"), "Náv&rat k předchozím datovým souborům",
        [this] { dataFiles_->ReturnToPreviousDataClick(); }, false);
    AddEntry(database, name("DataBackup"), "&Zálohování datových souborů",
             [this] { dataFiles_->DataBackupClick(); });
    AddEntry(database, name("DataRestoration"), "O&bnova datových souborů",
             [this] { dataFiles_->DataRestorationClick(); });
    database->addSeparator();
    AddCheckEntry(database, name("CorrectedAge"), "Korigovaný věk předčasně narozených", [this] {
        chart_->CorrectedAgeClick();
    })->setChecked(true);
    database->addSeparator();
    AddEntry(
        database, name("EndofProgram"), "&Konec ", [this] { close(); }, true, QKeySequence(tr("Alt+F4")));

    QMenu* measurement = bar->addMenu(Padded("&Měření", 13));
    measurement->setObjectName(QStringLiteral("Measurement"));
    AddEntry(
        measurement, name("NewMeasurement"), "&Nové měření",
        [this] { measurements_->NewMeasurementClick(false); }, false, QKeySequence(tr("Ctrl+N")));
    AddEntry(
        measurement, name("NewMeasSeries"), "&Série nových měření",
        [this] { measurements_->NewMeasurementClick(true); }, false);
    AddEntry(
        measurement, name("EditMeasurement"), "&Oprava měření",
        [this] { measurements_->EditMeasurementClick(); }, false, QKeySequence(tr("Ctrl+O")));
    AddEntry(
        measurement, name("DeleteMeasurement"), "O&dstranění měření",
        [this] { measurements_->DeleteMeasurementClick(); }, false, QKeySequence(tr("Ctrl+D")));

    QMenu* methodology = bar->addMenu(Padded("Me&todika", 14));
    methodology->setObjectName(QStringLiteral("Methodology"));
    const auto addPages = [&](const char* entryName, const char* caption, int tag, bool enabled) {
        QAction* entry = AddEntry(methodology, name(entryName), caption, nullptr, enabled);
        entry->setProperty("tag", tag);
        connect(entry, &QAction::triggered, this,
                [this, entry] { RunCommand([this, entry] { help_->Met_HeightClick(entry); }); });
    };
    addPages("Met_all", "Vše", 0, true);
    methodology->addSeparator();
    for (const MethodologyEntry& entry : kMethodologyEntries)
        addPages(entry.name, entry.caption, entry.tag, false);

    QMenu* print = bar->addMenu(Padded("T&isk", 18));
    print->setObjectName(QStringLiteral("Print"));
    print->setToolTipsVisible(true);
    AddEntry(print, name("PrinterSetup"), "&Nastavení tiskárny", [this] { printing_->PrinterSetupClick(); });
    // The two check entries show the printer choice whenever the menu opens.
    AddCheckEntry(print, name("PrintToPdf"), "Tisk do souboru &PDF",
                  [this] { printing_->PrintToPdfClick(); });
    AddCheckEntry(print, name("PrintPreview"), "Ná&hled před tiskem",
                  [this] { printing_->PrintPreviewClick(); });
    connect(print, &QMenu::aboutToShow, this, [this] { printing_->ShowChoice(); });
    print->addSeparator();
    AddEntry(
        print, name("TotalDocumentation"), "&Všechny grafy a tabulka",
        [this] { printing_->TotalDocumentationClick(); }, false);
    AddEntry(
        print, name("DataTable"), "&Tabulka dat", [this] { printing_->DataTableClick(); }, false);
    AddEntry(
        print, name("GrowthReport"), "&Zpráva o růstu", [this] { printing_->GrowthReportClick(); }, false);
    ui_.ChildGraph = print->addMenu(QStringLiteral("&Grafy pro vybrané dítě"));
    ui_.ChildGraph->setObjectName(QStringLiteral("ChildGraph"));
    ui_.ChildGraph->menuAction()->setObjectName(QStringLiteral("ChildGraph"));
    AddPrintSubmenu(ui_.ChildGraph, QStringLiteral("ChG"), -1);
    print->addSeparator();
    ui_.RefGraphBoys = print->addMenu(QStringLiteral("&Referenční grafy chlapci"));
    ui_.RefGraphBoys->setObjectName(QStringLiteral("RefGraphBoys"));
    ui_.RefGraphBoys->menuAction()->setObjectName(QStringLiteral("RefGraphBoys"));
    AddPrintSubmenu(ui_.RefGraphBoys, QStringLiteral("RGB"), 0);
    ui_.RefGraphGirls = print->addMenu(QStringLiteral("Referenční grafy &dívky"));
    ui_.RefGraphGirls->setObjectName(QStringLiteral("RefGraphGirls"));
    ui_.RefGraphGirls->menuAction()->setObjectName(QStringLiteral("RefGraphGirls"));
    AddPrintSubmenu(ui_.RefGraphGirls, QStringLiteral("RGG"), 1);

    QMenu* help = bar->addMenu(QStringLiteral("&Nápověda"));
    help->setObjectName(QStringLiteral("Help"));
    AddEntry(
        help, name("Help_list"), "Zobrazit návod", [this] { help_->Help_listClick(); }, false);
    AddEntry(help, name("AboutApplication"), "O aplikaci", [this] { help_->AboutApplicationClick(); });
}

QAction* TTavlin_Main::Action(const QString& name) const
{
    for (QAction* action : actions_)
        if (action->objectName() == name) return action;
    for (QMenu* menu : {ui_.ChildGraph, ui_.RefGraphBoys, ui_.RefGraphGirls})
        if (menu && menu->objectName() == name) return menu->menuAction();
    return nullptr;
}

bool TTavlin_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        layout_.Resize(static_cast<QResizeEvent*>(event)->size());
    else if (watched == ui_.LabeledEdit1 && event->type() == QEvent::MouseButtonRelease)
        RunCommand([this] { LabeledEdit1Click(); });
    else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && !qobject_cast<QCheckBox*>(button) && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TTavlin_Main::LabeledEdit1Click()
{
    // The field never keeps the focus: it goes to "Tisk grafu", which keeps its state.
    const bool printEnabled = ui_.BitBtn1->isEnabled();
    ui_.BitBtn1->setEnabled(true);
    ui_.BitBtn1->setFocus(Qt::OtherFocusReason);
    ui_.BitBtn1->setEnabled(printEnabled);
    if (Action(QStringLiteral("ChildSelect"))->isEnabled()) persons_->ChildSelectClick();
}

void TTavlin_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!lifecycle_->FirstShow()) return;
    RunCommand([this] {
        lifecycle_->FormShow();
        display_->EnableStartCommands();
        // Methodology and help by the files present.
        help_->EnableMethodology();
    });
    RunAfterFirstPaint(
        this, [this] { ui_.SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton)); });
    // The start-up load runs once the window has painted.
    RunAfterFirstPaint(this, [this] { lifecycle_->MsgStartupLoad(); });
}

void TTavlin_Main::closeEvent(QCloseEvent* event)
{
    help_->AboutForm()->close();
    RunCommand([this] { lifecycle_->FormDestroy(); });
    QMainWindow::closeEvent(event);
}

void TTavlin_Main::BringToFront()
{
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TTavlin_Main::MsgShowExtData()
{
    exchange_->ShowEvaluationEntries();
}

void TTavlin_Main::ReloadData()
{
    display_->ReloadData();
}

void TTavlin_Main::Apply(const std::function<void()>& change)
{
    display_->Apply(change);
}

void TTavlin_Main::UpdateChartCommands()
{
    display_->UpdateChartCommands();
}

}  // namespace tavlin
