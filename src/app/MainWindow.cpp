// Construction of the main window: controls at their designed places, the menu bar, the chart
// buttons, and the placement that lets the right-hand column follow the right edge.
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
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "app/AboutForm.h"
#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/Methodic.h"
#include "charts/ChartCatalogue.h"
#include "norms/TextConvert.h"

namespace tavlin {

namespace {

struct MethodologyEntry {
    const char* name;
    const char* caption;
    int tag;
};

const MethodologyEntry kMethodologyEntries[] = {
    {"Met_Height", "&Výška", 1},
    {"Met_Length", "&Délka", 3},
    {"Met_Weight", "&Hmotnost", 4},
    {"Met_Head", "Obvod &hlavy", 5},
    {"Met_Brachium", "Obvod &paže", 6},
    {"Met_Abdomen", "Obvod &břicha", 7},
    {"Met_Hip", "Obvod bo&ků", 8},
    {"Met_BMI", "BMI, Hmotnost/TV", 9},
    {"Met_ageheight", "Výškový věk", 10},
    {"Met_Zscore", "Z skóre", 11},
    {"Met_PercGraf", "Konstrukce perc. grafů", 12},
    {"Met_Interpretation", "Hodnocení růstu", 13},
    {"Met_kojene", "Růst kojených dětí ", 22},
    {"Met_tiraz", "Tiráž metodiky", 0},
};

QString Padded(const char* caption, int blanks)
{
    return QString::fromUtf8(caption) + QString(blanks, u' ');
}

}  // namespace

TPaintBox::TPaintBox(TTavlin_Main* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    owner_->PaintBox1Paint(painter);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent*)
{
    update();
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    owner_->PaintBox1MouseMove(event->position().toPoint());
}

TTavlin_Main::TTavlin_Main(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), workspace_(programFolder), settings_(SettingsFilePath(workspace_.ProgramFolder()))
{
    setObjectName(QStringLiteral("Tavlin_Main"));
    setWindowTitle(QStringLiteral("Posuzování růstu dětí"));
    // The controls were laid out for an 8-point sans-serif face; larger faces would not fit.
    setFont(QFont(QStringLiteral("Arial"), 8));

    dialogs_ = std::make_unique<DesktopDialogs>(this);

    CreateControls();
    CreateMenus();
    aboutForm_ = new TAboutForm(this);
    aboutForm_->onShowExtData = [this] { MsgShowExtData(); };
    methForm_ = new TMeth_form(this);
    InitReports();

    // Short confirmations that need no answer (a backup done) go to the status bar. It takes its
    // height from the client area, so that the window keeps the sizes it had without it.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    centralWidget()->setMinimumHeight(550 - statusBar()->sizeHint().height());

    // Designed client area; the menu bar comes on top of it and the status bar below.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TTavlin_Main::~TTavlin_Main()
{
    if (!destroyed_) RunCommand([this] { FormDestroy(); });
    delete hintLeaveFilter_;
    hintLeaveFilter_ = nullptr;
}

QString TTavlin_Main::SettingsPath() const
{
    return settings_.Path();
}

void TTavlin_Main::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setMinimumSize(kClientWidth, 550);
    client->installEventFilter(this);
    setCentralWidget(client);

    auto place = [this](QWidget* w, QRect r, bool right, bool bottom, bool stretch = false) {
        w->setGeometry(r);
        placements_.push_back(Placement{w, r, right, bottom, stretch});
    };

    ui_.PaintBox1 = new TPaintBox(this, client);
    ui_.PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    place(ui_.PaintBox1, QRect(2, 4, 566, 488), true, true, true);

    ui_.SpeedButton4 = new QToolButton(client);
    ui_.SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    ui_.SpeedButton4->setAutoRaise(true);
    // Its icon comes after the first paint (showEvent): the icon theme's lookup is the costliest
    // single step of the start.
    ui_.SpeedButton4->setToolTip(QStringLiteral("Konec programu"));
    place(ui_.SpeedButton4, QRect(651, 4, 25, 25), true, false);
    connect(ui_.SpeedButton4, &QToolButton::clicked, this,
            [this] { RunCommand([this] { SpeedButton4Click(); }); });

    ui_.LabeledEdit1Label = new QLabel(QStringLiteral("Vybrané dítě"), client);
    ui_.LabeledEdit1Label->setObjectName(QStringLiteral("LabeledEdit1Label"));
    place(ui_.LabeledEdit1Label, QRect(575, 24, 105, 15), true, false);
    ui_.LabeledEdit1 = new QLineEdit(client);
    ui_.LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    ui_.LabeledEdit1->setReadOnly(true);
    ui_.LabeledEdit1->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    ShowTextFromStart(ui_.LabeledEdit1);
    ui_.LabeledEdit1->installEventFilter(this);
    place(ui_.LabeledEdit1, QRect(575, 40, 105, 21), true, false);

    for (int k = 0; k < kChartButtonCount; ++k) {
        auto* button = new QToolButton(client);
        button->setObjectName(QStringLiteral("SB%1").arg(k));
        button->setText(QString::fromUtf8(ChartButtonCaptions[k]));
        button->setCheckable(true);
        button->setEnabled(false);
        place(button, QRect(575, 72 + 24 * k, 105, 22), true, false);
        // One group, at most one down, and the down one can be released: Qt's exclusive
        // groups forbid the release, so the group is kept here.
        connect(button, &QToolButton::clicked, this, [this, button](bool down) {
            if (down)
                for (QToolButton* other : ui_.SB)
                    if (other && other != button) other->setChecked(false);
            RunCommand([this, button] { SB0Click(button); });
        });
    }

    ui_.SpeedButton5 = new QToolButton(client);
    ui_.SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    ui_.SpeedButton5->setText(QStringLiteral("Tabulka dat"));
    ui_.SpeedButton5->setToolTip(QStringLiteral("Zobrazí tabulku naměřených a vypočtených dat"));
    ui_.SpeedButton5->setEnabled(false);
    place(ui_.SpeedButton5, QRect(575, 366, 105, 25), true, false);
    connect(ui_.SpeedButton5, &QToolButton::clicked, this,
            [this] { RunCommand([this] { SpeedButton5Click(); }); });

    ui_.BitBtn1 = new QPushButton(QStringLiteral("Tisk grafu"), client);
    ui_.BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui_.BitBtn1->setToolTip(QStringLiteral("Vytiskne se zobrazený graf"));
    ui_.BitBtn1->setEnabled(false);
    place(ui_.BitBtn1, QRect(575, 396, 105, 25), true, false);
    connect(ui_.BitBtn1, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn1Click(); }); });

    ui_.InfoButton = new QPushButton(QStringLiteral("Info - kojené"), client);
    ui_.InfoButton->setObjectName(QStringLiteral("InfoButton"));
    ui_.InfoButton->setVisible(false);
    place(ui_.InfoButton, QRect(575, 429, 105, 25), true, true);
    connect(ui_.InfoButton, &QPushButton::clicked, this,
            [this] { RunCommand([this] { InfoButtonClick(); }); });

    ui_.CheckBox1 = new QCheckBox(QStringLiteral("Spojnice bodů"), client);
    ui_.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    place(ui_.CheckBox1, QRect(570, 458, 97, 17), true, true);
    connect(ui_.CheckBox1, &QCheckBox::clicked, this, [this] { RunCommand([this] { CheckBox1Click(); }); });

    ui_.CheckBox2 = new QCheckBox(QStringLiteral("Růst kojených"), client);
    ui_.CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ui_.CheckBox2->setToolTip(QStringLiteral("Vysvětlení v metodice"));
    place(ui_.CheckBox2, QRect(570, 477, 106, 15), true, true);
    connect(ui_.CheckBox2, &QCheckBox::clicked, this, [this] { RunCommand([this] { CheckBox2Click(); }); });

    // Enter presses a focused button as Space does (Qt leaves Enter to a dialog's default button).
    for (QAbstractButton* button : client->findChildren<QAbstractButton*>())
        if (!qobject_cast<QCheckBox*>(button)) button->installEventFilter(this);
}

QAction* TTavlin_Main::AddEntry(QMenu* menu, const char* name, const char* caption,
                                void (TTavlin_Main::*slot)(), const QKeySequence& shortcut, bool enabled)
{
    auto* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this,
            [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
    actions_.push_back(action);
    return action;
}

QAction* TTavlin_Main::AddSenderEntry(QMenu* menu, const QString& name, const QString& caption,
                                      void (TTavlin_Main::*slot)(QAction*), bool enabled)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this,
            [this, slot, action] { RunCommand([this, slot, action] { (this->*slot)(action); }); });
    actions_.push_back(action);
    return action;
}

QAction* TTavlin_Main::AddCommandEntry(QMenu* menu, const QString& name, const QString& caption,
                                       const std::function<void()>& command, bool enabled)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [command] { RunCommand(command); });
    actions_.push_back(action);
    return action;
}

void TTavlin_Main::AddPrintSubmenu(QMenu* submenu, const QString& prefix, int sex)
{
    // The selected child's charts, or the reference charts of one sex.
    const bool reference = sex >= 0;
    QAction* all = AddCommandEntry(
        submenu, prefix + QLatin1Char('0'), QStringLiteral("Všechny grafy"),
        [this, sex, reference] { reference ? RGB0Click(sex) : ChG0Click(); }, reference);
    if (reference) all->setProperty("tag", 0);
    submenu->addSeparator();
    for (int n = 1; n <= kChartButtonCount; ++n) {
        const int kind = n - 1;
        // The reference entries come from the catalogue, which keeps the boys' odd names ("RGB_7").
        const ReferenceMenuItem& item = ReferenceMenuItems[size_t((reference ? sex : 0) * 13 + n)];
        const QString name = reference ? QString::fromLatin1(item.Name) : prefix + QString::number(n);
        QAction* entry = AddCommandEntry(
            submenu, name, QString::fromUtf8(ChartMenuCaptions[kind]),
            [this, sex, kind, reference] { reference ? RGB1Click(sex, kind) : ChG1Click(kind); }, reference);
        if (reference) entry->setProperty("tag", item.Tag);
    }
}

void TTavlin_Main::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* database = bar->addMenu(Padded("&Databáze", 9));
    database->setObjectName(QStringLiteral("Database"));
    AddEntry(database, "ChildSelect", "&Výběr dítěte", &TTavlin_Main::ChildSelectClick,
             QKeySequence(tr("Ctrl+S")), false);
    AddEntry(database, "NewRecord", "&Nový záznam osobních dat", &TTavlin_Main::NewRecordClick,
             QKeySequence(Qt::Key_F2));
    AddEntry(database, "EditRecord", "&Oprava záznamu osobních dat", &TTavlin_Main::EditRecordClick, {},
             false);
    AddEntry(database, "DeletePersRecord", "O&dstranění záznamu(ů)", &TTavlin_Main::DeletePersRecordClick, {},
             false);
    AddEntry(database, "Exportdat", "Export dat", &TTavlin_Main::ExportdatClick, {}, false);
    AddEntry(database, "ExtDataProcessing", "Zpracování externích dat", &TTavlin_Main::ExtDataProcessingClick,
             {}, false)
        ->setVisible(false);
    // Whether the evaluation adds WHO's flags of implausible values ("--flags").
    QAction* flags = database->addAction(QStringLiteral("Příznaky"));
    flags->setObjectName(QStringLiteral("ExtDataFlags"));
    flags->setCheckable(true);
    flags->setVisible(false);
    actions_.push_back(flags);
    // Whether it adds the increments since each child's previous line ("--velocity").
    QAction* velocity = database->addAction(QStringLiteral("Přírůstky"));
    velocity->setObjectName(QStringLiteral("ExtDataVelocity"));
    velocity->setCheckable(true);
    velocity->setVisible(false);
    actions_.push_back(velocity);
    // Whether it adds the survey's summary, a sheet of the workbook ("--summary").
    QAction* summary = database->addAction(QStringLiteral("Souhrn populace"));
    summary->setObjectName(QStringLiteral("ExtDataSummary"));
    summary->setCheckable(true);
    summary->setVisible(false);
    actions_.push_back(summary);
    database->addSeparator();
    AddEntry(database, "ReturnToPreviousData", "Návrat k předchozím datovým souborům",
             &TTavlin_Main::ReturnToPreviousDataClick, {}, false);
    AddEntry(database, "DataBackup", "Zálohování datových souborů", &TTavlin_Main::DataBackupClick);
    AddEntry(database, "DataRestoration", "Obnova datových souborů", &TTavlin_Main::DataRestorationClick);
    database->addSeparator();
    QAction* corrected = AddEntry(database, "CorrectedAge", "Korigovaný věk předčasně narozených",
                                  &TTavlin_Main::CorrectedAgeClick);
    corrected->setCheckable(true);
    corrected->setChecked(true);
    database->addSeparator();
    AddEntry(database, "EndofProgram", "&Konec ", &TTavlin_Main::EndofProgramClick,
             QKeySequence(tr("Alt+F4")));

    QMenu* measurement = bar->addMenu(Padded("&Měření", 13));
    measurement->setObjectName(QStringLiteral("Measurement"));
    AddSenderEntry(measurement, QStringLiteral("NewMeasurement"), QStringLiteral("&Nové měření"),
                   &TTavlin_Main::NewMeasurementClick, false)
        ->setShortcut(QKeySequence(tr("Ctrl+N")));
    AddSenderEntry(measurement, QStringLiteral("NewMeasSeries"), QStringLiteral("&Série nových měření"),
                   &TTavlin_Main::NewMeasurementClick, false);
    AddEntry(measurement, "EditMeasurement", "&Oprava měření", &TTavlin_Main::EditMeasurementClick,
             QKeySequence(tr("Ctrl+O")), false);
    AddEntry(measurement, "DeleteMeasurement", "O&dstranění měření", &TTavlin_Main::DeleteMeasurementClick,
             QKeySequence(tr("Ctrl+D")), false);

    QMenu* methodology = bar->addMenu(Padded("Me&todika", 14));
    methodology->setObjectName(QStringLiteral("Methodology"));
    AddSenderEntry(methodology, QStringLiteral("Met_all"), QStringLiteral("Vše"),
                   &TTavlin_Main::Met_HeightClick)
        ->setProperty("tag", 0);
    methodology->addSeparator();
    for (const MethodologyEntry& entry : kMethodologyEntries)
        AddSenderEntry(methodology, QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption),
                       &TTavlin_Main::Met_HeightClick, false)
            ->setProperty("tag", entry.tag);

    QMenu* print = bar->addMenu(Padded("T&isk", 18));
    print->setObjectName(QStringLiteral("Print"));
    print->setToolTipsVisible(true);
    AddEntry(print, "PrinterSetup", "Nastavení tiskárny", &TTavlin_Main::PrinterSetupClick);
    print->addSeparator();
    AddEntry(print, "TotalDocumentation", "Všechny grafy a tabulka", &TTavlin_Main::TotalDocumentationClick,
             {}, false);
    AddEntry(print, "DataTable", "Tabulka dat", &TTavlin_Main::DataTableClick, {}, false);
    ui_.ChildGraph = print->addMenu(QStringLiteral("Grafy pro vybrané dítě"));
    ui_.ChildGraph->setObjectName(QStringLiteral("ChildGraph"));
    ui_.ChildGraph->menuAction()->setObjectName(QStringLiteral("ChildGraph"));
    AddPrintSubmenu(ui_.ChildGraph, QStringLiteral("ChG"), -1);
    print->addSeparator();
    ui_.RefGraphBoys = print->addMenu(QStringLiteral("Referenční grafy chlapci"));
    ui_.RefGraphBoys->setObjectName(QStringLiteral("RefGraphBoys"));
    ui_.RefGraphBoys->menuAction()->setObjectName(QStringLiteral("RefGraphBoys"));
    AddPrintSubmenu(ui_.RefGraphBoys, QStringLiteral("RGB"), 0);
    ui_.RefGraphGirls = print->addMenu(QStringLiteral("Referenční grafy dívky"));
    ui_.RefGraphGirls->setObjectName(QStringLiteral("RefGraphGirls"));
    ui_.RefGraphGirls->menuAction()->setObjectName(QStringLiteral("RefGraphGirls"));
    AddPrintSubmenu(ui_.RefGraphGirls, QStringLiteral("RGG"), 1);

    QMenu* help = bar->addMenu(QStringLiteral("&Nápověda"));
    help->setObjectName(QStringLiteral("Help"));
    AddEntry(help, "Help_list", "Zobrazit návod", &TTavlin_Main::Help_listClick, {}, false);
    AddEntry(help, "AboutApplication", "O aplikaci", &TTavlin_Main::AboutApplicationClick);
}

QAction* TTavlin_Main::Action(const QString& name) const
{
    for (QAction* action : actions_)
        if (action->objectName() == name) return action;
    for (QMenu* menu : {ui_.ChildGraph, ui_.RefGraphBoys, ui_.RefGraphGirls})
        if (menu && menu->objectName() == name) return menu->menuAction();
    return nullptr;
}

void TTavlin_Main::FormCreate()
{
    // The chart-button array, indexed by the number in each "SB" button's name.
    ui_.SB.fill(nullptr);
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(QLatin1String("SB"))) continue;
        const int index = ComponentNumber(button->objectName());
        if (index >= 0 && index < kChartButtonCount) ui_.SB[index] = button;
    }
}

void TTavlin_Main::LayoutClient(const QSize& size)
{
    const int dx = size.width() - kClientWidth;
    const int dy = size.height() - kClientHeight;
    for (const Placement& p : placements_) {
        QRect r = p.designed;
        if (p.stretch)
            r.setSize(QSize(r.width() + dx, r.height() + dy));
        else {
            if (p.right) r.moveLeft(r.left() + dx);
            if (p.bottom) r.moveTop(r.top() + dy);
        }
        p.widget->setGeometry(r);
    }
}

bool TTavlin_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        LayoutClient(static_cast<QResizeEvent*>(event)->size());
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

int TTavlin_Main::DownChartButton() const
{
    for (int k = 0; k < kChartButtonCount; ++k)
        if (ui_.SB[k] && ui_.SB[k]->isChecked()) return k;
    return -1;
}

}  // namespace tavlin
