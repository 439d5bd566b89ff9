#include "mapdb/gui/MainWindow.h"

#include "mapdb/gui/BuildProgressDialog.h"
#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapdb/gui/QueryDialog.h"
#include "mapdb/gui/ReportBox.h"
#include "mapdb/gui/ResultsModel.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <stop_token>
#include <thread>
#include <utility>

namespace {

std::string cp932Of(const QString& text) { return codec::toCp932(text.toStdString()); }

QString qtText(std::string_view cp932) { return QString::fromStdString(codec::fromCp932(cp932)); }

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

}

MainWindow::MainWindow(MapDatabase& database, std::filesystem::path databasePath, QWidget* parent)
    : QMainWindow(parent)
    , m_database(database)
    , m_databasePath(std::move(databasePath))
    , m_map(std::make_unique<TreasureMap>())
    , m_dialog(new QueryDialog(this))
    , m_model(new ResultsModel(database, this))
{
    setWindowTitle(QString::fromLatin1(WINDOW_TITLE));
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    m_rebuildAction = menu->addAction(QStringLiteral("データベースを再構築"));
    m_csvAction = menu->addAction(QStringLiteral("選択範囲をCSVで保存"));
    connect(m_rebuildAction, &QAction::triggered, this, &MainWindow::rebuildDatabase);
    connect(m_csvAction, &QAction::triggered, this, &MainWindow::exportCsv);

    setCentralWidget(m_dialog);
    QTableView* view = m_dialog->resultsView();
    view->setModel(m_model);
    const auto columns = mapdb::resultColumns();
    for (int c = 0; c < mapdb::RESULT_COLUMN_COUNT; ++c)
        view->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { m_model->sortByColumn(column); });
    view->viewport()->installEventFilter(this);

    connect(m_dialog->computeButton(), &QPushButton::clicked, this, &MainWindow::computeCommand);
    connect(m_dialog->searchButton(), &QPushButton::clicked, this, &MainWindow::searchCommand);

    // The window opens at (60, 60), its client area just the size of the dialog.
    const QSize dialog = QueryDialog::designSize();
    move(60, 60);
    resize(dialog.width(), dialog.height() + 4 + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::generateAndReport(std::uint8_t rank, std::uint32_t seed)
{
    m_map->generate(m_rng, rank, seed);
    const ReportTimeTable times = ReportTimeTable::fromTexts(cp932Of(m_dialog->startBox()->text()),
        cp932Of(m_dialog->lengthBox()->text()), m_dialog->timeTableBox()->isChecked());
    writeMapReport(m_report, *m_map, m_rng, times);
    m_dialog->reportBox()->setCp932Text(m_report);
}

void MainWindow::computeCommand()
{
    const mapkey::MapKeyEntry key
        = mapkey::parseMapKey(cp932Of(m_dialog->rankBox()->text()), cp932Of(m_dialog->seedBox()->text()));
    if (!key.rankValid) {
        m_dialog->reportBox()->setCp932Text(codec::toCp932(mapkey::RANK_MESSAGE));
        return;
    }
    generateAndReport(key.rank, key.seed);
}

void MainWindow::computeSelectedRow()
{
    const QModelIndexList rows = m_dialog->resultsView()->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = std::min_element(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() < b.row();
    })->row();
    // Read back from the cells, as the list shows them.
    const mapkey::MapKeyEntry key = mapkey::parseMapKey(m_model->cellText(row, 0), m_model->cellText(row, 1));
    if (key.rankValid)
        generateAndReport(key.rank, key.seed);
}

void MainWindow::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy)
        emit becameIdle();
}

void MainWindow::searchCommand()
{
    if (m_busy)
        return;
    QElapsedTimer clock;
    clock.start();
    const mapdb::SearchCriteria criteria = m_dialog->criteria();
    m_model->clear();

    // The scan runs on a worker so that the window can see Escape; input to the window is
    // held back meanwhile (see eventFilter), so nothing else runs in between.
    setBusy(true);
    m_searching = true;
    m_searchCancel = false;
    qApp->installEventFilter(this);
    std::vector<std::uint32_t> hits;
    mapdb::SearchOutcome outcome;
    QEventLoop loop;
    std::thread worker([&] {
        outcome = mapdb::searchDatabase(m_database, criteria, hits, &m_searchCancel);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    qApp->removeEventFilter(this);
    m_searching = false;

    const auto hitCount = static_cast<std::uint32_t>(hits.size());
    m_model->setKeys(std::move(hits));
    const std::string summary = outcome.databaseLoaded
        ? mapdb::searchSummary(hitCount, outcome.examined, clock.elapsed())
        : mapdb::missingDatabaseText();
    m_dialog->reportBox()->setCp932Text(summary);
    setBusy(false);
}

void MainWindow::rebuildDatabase()
{
    if (m_busy)
        return;
    setBusy(true);
    // The build fills a fresh image; only a complete build replaces the loaded database, so
    // a cancelled build changes nothing and writes nothing.
    auto fresh = std::make_unique<MapDatabase>();
    DatabaseBuilder builder;
    std::stop_source stop;
    std::atomic<bool> finished { false };
    bool complete = false;
    std::thread worker([&] {
        complete = builder.build(*fresh, stop.get_token());
        finished = true;
    });
    {
        BuildProgressDialog dialog(
            [&builder] { return builder.progress(); }, [&finished] { return finished.load(); }, this);
        dialog.exec();
        if (dialog.cancelled())
            stop.request_stop();
    }
    worker.join();
    if (complete) {
        m_database = std::move(*fresh);
        m_database.setLoaded(true);
        m_database.Save(m_databasePath);
        m_model->refresh();
    }
    setBusy(false);
}

void MainWindow::exportCsv()
{
    QFileDialog dialog(this, QString::fromUtf8(mapdb::CSV_DIALOG_TITLE));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({ QString::fromUtf8(mapdb::CSV_FILTER_CSV),
        QString::fromUtf8(mapdb::CSV_FILTER_ALL) + QStringLiteral(" (*)") });
    dialog.selectNameFilter(QString::fromUtf8(mapdb::CSV_FILTER_CSV));
    dialog.setDefaultSuffix(QString::fromUtf8(mapdb::CSV_DEFAULT_EXTENSION));
    dialog.selectFile(QString::fromUtf8(mapdb::CSV_INITIAL_NAME));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeSelectedRows(dialog.selectedFiles().constFirst().toStdString());
}

bool MainWindow::writeSelectedRows(const std::filesystem::path& path) const
{
    QModelIndexList rows = m_dialog->resultsView()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::uint32_t> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& i : rows)
        keys.push_back(m_model->keyAt(i.row()));
    return mapdb::writeCsvFile(path, m_database, keys);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_searching && isUserInput(event->type())) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_searchCancel = true;
        return true;
    }
    if (watched == m_dialog->resultsView()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before the double-click has already set the selection.
        QMetaObject::invokeMethod(this, &MainWindow::computeSelectedRow, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        m_searchCancel = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- The window link: the dialog, then its controls in window order. ----

QWidget* MainWindow::descendant(winlink::WindowId window) const
{
    if (window == 1)
        return m_dialog;
    const auto& controls = m_dialog->controlsInOrder();
    if (window >= 2 && window - 2 < controls.size())
        return controls[window - 2];
    return nullptr;
}

std::vector<winlink::WindowId> MainWindow::children()
{
    std::vector<winlink::WindowId> ids;
    const std::size_t count = 1 + m_dialog->controlsInOrder().size();
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(static_cast<winlink::WindowId>(i + 1));
    return ids;
}

bool MainWindow::setText(winlink::WindowId window, std::string_view cp932)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return false;
    if (auto* report = qobject_cast<ReportBox*>(w))
        report->setCp932Text(cp932);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(qtText(cp932));
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable())
        combo->setEditText(qtText(cp932));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(qtText(cp932));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(qtText(cp932));
    return true;
}

bool MainWindow::click(winlink::WindowId window)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return false;
    // The button's handler runs inside click(): for the compute button the map and its
    // report are done when this returns.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->click();
    return true;
}

std::optional<std::string> MainWindow::text(winlink::WindowId window)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return std::nullopt;
    if (auto* report = qobject_cast<ReportBox*>(w))
        return report->cp932Text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return cp932Of(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return cp932Of(combo->currentText());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return cp932Of(button->text());
    if (auto* label = qobject_cast<QLabel*>(w))
        return cp932Of(label->text());
    return std::string();
}

void MainWindow::minimize() { showMinimized(); }
