#include "mapdb/gui/MainWindow.h"

#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapdb/gui/BuildProgressDialog.h"
#include "mapdb/gui/CorvaneLog.h"
#include "mapdb/gui/QueryDialog.h"
#include "mapdb/gui/ReportBox.h"
#include "mapdb/gui/ResultsModel.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/MapWindowName.h"
#include "platform/gui/JobRunner.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// The smallest dialog that shows every control whole: the controls that keep their size where
// the design puts them, and the list and the report box with room for a few rows each (they
// take whatever the window has beyond that). Read at the design size.
QSize dialogMinimumSize(const QueryDialog& dialog)
{
    constexpr int MARGIN = 10; // kept free right of and below the report box and the list
    constexpr int STRETCH_ROOM = 100;
    const QRect report = dialog.reportBox()->geometry();
    const QRect list = dialog.resultsView()->geometry();
    int right = report.left() + STRETCH_ROOM;
    int bottom = std::max(report.top(), list.top()) + STRETCH_ROOM;
    for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == dialog.reportBox() || child == dialog.resultsView() || child->isWindow())
            continue;
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    return { right + MARGIN, bottom + MARGIN };
}

// "<path> には保存できませんでした（<reason>）。"
QString saveFailureText(const std::filesystem::path& path, const fileutil::SaveResult& saved)
{
    return QStringLiteral("%1 には保存できませんでした（%2）。")
        .arg(QString::fromStdString(path.string()), codec::fromSystemText(saved.reason()));
}

}

MainWindow::MainWindow(MapDatabase& database, std::filesystem::path databasePath, QWidget* parent)
    : QMainWindow(parent)
    , m_database(database)
    , m_databasePath(std::move(databasePath))
    , m_map(std::make_unique<TreasureMap>())
    , m_dialog(new QueryDialog(this))
    , m_model(new ResultsModel(database, this))
    , m_cancelSearch(new QShortcut(QKeySequence(Qt::Key_Escape), this))
    , m_statusLine(new QLabel(this))
    , m_jobs(new JobRunner(this))
    , m_searchScan(mapdb::searchDatabase)
{
    setWindowTitle(codec::toQString(winlink::MAP_WINDOW_TITLE));
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    m_rebuildAction = menu->addAction(QStringLiteral("データベースを再構築"));
    m_csvAction = menu->addAction(QString::fromUtf8(mapdb::CSV_MENU_TEXT));
    connect(m_rebuildAction, &QAction::triggered, this, &MainWindow::rebuildDatabase);
    connect(m_csvAction, &QAction::triggered, this, &MainWindow::exportCsv);

    setCentralWidget(m_dialog);
    QTableView* view = m_dialog->resultsView();
    view->setModel(m_model);
    const auto columns = mapdb::resultColumns();
    for (int c = 0; c < mapdb::RESULT_COLUMN_COUNT; ++c)
        view->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    // The sorted column shows its direction in the header.
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, view](int column) {
        const int direction = m_model->sortByColumn(column);
        view->horizontalHeader()->setSortIndicator(
            column, direction == mapdb::SortState::ASCENDING ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    view->viewport()->installEventFilter(this);

    connect(m_dialog->computeButton(), &QPushButton::clicked, this, &MainWindow::computeCommand);
    connect(m_dialog->searchButton(), &QPushButton::clicked, this, &MainWindow::searchCommand);

    // Escape stops a running search. The shortcut belongs to the main window, which stays
    // enabled while the dialog is disabled during the search.
    m_cancelSearch->setContext(Qt::WindowShortcut);
    m_cancelSearch->setEnabled(false);
    connect(m_cancelSearch, &QShortcut::activated, m_jobs, &JobRunner::requestStop);

    // The status line sits below the dialog, outside it, so the dialog's controls keep their
    // order for the window link.
    // One line per message, as tall as its lines; a line longer than the window is cut at
    // its edge (the tool tip holds it whole) rather than widening the window.
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLine->setContentsMargins(6, 2, 6, 2);
    statusBar()->addWidget(m_statusLine, 1);
    statusBar()->setSizeGripEnabled(true);
    if (!m_database.isLoaded()) {
        showNote(QStringLiteral("%1 がありません。メニューの「データベースを再構築」で作成できます（数秒かかります）。")
                     .arg(QString::fromStdString(m_databasePath.string())));
    }

    // The window opens at (60, 60), its client area just the size of the dialog (and the
    // status line below it).
    const QSize dialog = QueryDialog::designSize();
    const int chrome = 4 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    move(60, 60);
    resize(dialog.width(), dialog.height() + chrome);
    // Smaller than this, controls would be cut off or hidden.
    const QSize smallest = dialogMinimumSize(*m_dialog);
    setMinimumSize(smallest.width(), smallest.height() + chrome);
}

MainWindow::~MainWindow()
{
    // The workers must be gone before the objects they read.
    m_jobs->stopAndJoin();
}

QString MainWindow::statusText() const { return m_statusLine->text(); }

void MainWindow::showNote(const QString& text)
{
    m_note = text;
    m_noteIsCriteriaProblem = false;
    refreshStatusLine();
}

void MainWindow::showLinkProblem(const QString& text)
{
    m_linkProblem = text;
    refreshStatusLine();
}

void MainWindow::refreshStatusLine()
{
    QStringList lines;
    if (!m_note.isEmpty())
        lines << m_note;
    if (!m_linkProblem.isEmpty())
        lines << m_linkProblem;
    m_statusLine->setText(lines.join(QLatin1Char('\n')));
    m_statusLine->setToolTip(m_statusLine->text());
}

void MainWindow::generateAndReport(std::uint8_t rank, std::uint32_t seed)
{
    m_map->generate(m_rng, rank, seed);
    ReportTimeTable times = ReportTimeTable::fromTexts(codec::toCp932(m_dialog->startBox()->text()),
        codec::toCp932(m_dialog->lengthBox()->text()), m_dialog->timeTableBox()->isChecked());
    // Every floor repeats the time table, so a huge length would take the window minutes and
    // gigabytes: the box keeps its text, the report stops at the cap and the status line says so
    // (the report text itself is what pelmora reads, so nothing is added to it).
    const std::int32_t asked = times.count;
    const bool cut = times.capRows();
    writeMapReport(m_report, *m_map, m_rng, times);
    m_dialog->reportBox()->setCp932Text(m_report);
    if (cut) {
        m_timeTableCutNote = codec::fromUtf8(timeTableCutNote(asked));
        showNote(m_timeTableCutNote);
    } else if (!m_timeTableCutNote.isEmpty() && m_note == m_timeTableCutNote) {
        m_timeTableCutNote.clear();
        showNote(QString());
    }
}

void MainWindow::computeCommand()
{
    const mapkey::MapKeyEntry key
        = mapkey::parseMapKey(codec::toCp932(m_dialog->rankBox()->text()), codec::toCp932(m_dialog->seedBox()->text()));
    if (!key.rankValid) {
        m_dialog->reportBox()->setCp932Text(codec::toCp932(mapkey::RANK_MESSAGE));
        return;
    }
    generateAndReport(key.rank, key.seed);
}

void MainWindow::computeSelectedRow()
{
    const std::optional<mapdb::RowMap> map = m_model->session().firstChosenMap(selectedRowRanges());
    if (!map)
        return;
    // The boxes name the map shown, so that 計算 computes it again.
    m_dialog->rankBox()->setText(codec::toQString(map->rank));
    m_dialog->seedBox()->setText(codec::toQString(map->seed));
    generateAndReport(map->key.rank, map->key.seed);
}

void MainWindow::setBusy(bool busy)
{
    m_busy = busy;
    // While a job runs, the commands that would conflict with it are disabled; only Escape
    // (for a search) is still heard.
    m_dialog->setEnabled(!busy);
    m_rebuildAction->setEnabled(!busy);
    m_csvAction->setEnabled(!busy);
    if (!busy) {
        m_cancelSearch->setEnabled(false);
        emit becameIdle();
    }
}

void MainWindow::searchCommand()
{
    if (m_busy)
        return;
    const mapdb::CriteriaReading reading = m_dialog->readCriteria();
    if (!reading.ok()) {
        // Text that is not understood never means any value: nothing is searched.
        showNote(codec::fromUtf8(reading.note()));
        m_noteIsCriteriaProblem = true;
        return;
    }
    if (m_noteIsCriteriaProblem)
        showNote({});
    const mapdb::SearchCriteria& criteria = reading.criteria;
    m_jobClock.start();
    m_model->clear();
    // The new hits are in scan order until a column is clicked again.
    m_dialog->resultsView()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Keyboard focus leaves the disabled dialog for the window, so that Escape reaches it,
    // and comes back when the search has ended.
    m_focusBeforeSearch = QApplication::focusWidget();
    setBusy(true);
    m_cancelSearch->setEnabled(true);
    setFocus(Qt::OtherFocusReason);
    const bool started = m_jobs->start(
        [scan = m_searchScan, &database = m_database, criteria](std::stop_token stop, JobRunner::Progress&) {
            SearchResult result;
            result.outcome = scan(database, criteria, result.hits, stop);
            return result;
        },
        [this](SearchResult result) { finishSearch(std::move(result)); });
    if (!started)
        setBusy(false);
}

void MainWindow::finishSearch(SearchResult result)
{
    const mapdb::SearchReply reply
        = m_model->finishSearch(result.outcome, std::move(result.hits), m_jobClock.elapsed());
    m_dialog->reportBox()->setCp932Text(reply.summary);
    setBusy(false);
    if (m_focusBeforeSearch != nullptr && m_focusBeforeSearch->isEnabled())
        m_focusBeforeSearch->setFocus(Qt::OtherFocusReason);
}

void MainWindow::rebuildDatabase()
{
    if (m_busy)
        return;
    // The build fills a fresh image; only a complete build replaces the loaded database, so
    // a cancelled build changes nothing and writes nothing.
    auto fresh = std::make_shared<MapDatabase>();
    m_jobClock.start();
    m_rebuildCancelled = false;
    setBusy(true);
    // The dialog's counter follows the runner's, polled at the dialog's pace.
    m_jobs->setPollInterval(std::chrono::milliseconds(mapdb::BUILD_UPDATE_MS));
    const bool started = m_jobs->start(
        [fresh](std::stop_token stop, JobRunner::Progress& progress) {
            DatabaseBuilder builder(0, progress);
            return builder.build(*fresh, stop);
        },
        [this, fresh](bool complete) {
            // A build that completed just as the user cancelled is dropped all the same.
            const bool kept = complete && !m_rebuildCancelled;
            finishRebuild(kept, kept ? fresh : nullptr);
        });
    if (!started) {
        setBusy(false);
        return;
    }
    auto* dialog = new BuildProgressDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_jobs, &JobRunner::progressChanged, dialog, &BuildProgressDialog::showProgress);
    connect(dialog, &QDialog::rejected, this, [this] {
        // The workers stop before their next key; the job's done then reports the cancel.
        m_rebuildCancelled = true;
        m_jobs->requestStop();
    });
    m_buildDialog = dialog;
    dialog->open();
}

void MainWindow::finishRebuild(bool complete, const std::shared_ptr<MapDatabase>& fresh)
{
    const double seconds = static_cast<double>(m_jobClock.elapsed()) / 1000.0;
    if (complete && fresh) {
        m_database = std::move(*fresh);
        m_database.setLoaded(true);
        // A database that cannot be saved still serves this run.
        const fileutil::SaveResult saved = m_database.Save(m_databasePath);
        if (!saved) {
            qCWarning(
                lcCorvane101, "could not save the database to %s: %s", m_databasePath.c_str(), saved.reason().c_str());
        }
        m_model->refresh();
        QString note = codec::fromUtf8(mapdb::buildDoneNote(seconds));
        if (!saved)
            note += saveFailureText(m_databasePath, saved);
        showNote(note);
    } else {
        showNote(codec::fromUtf8(mapdb::buildCancelledNote(seconds)));
    }
    if (m_buildDialog != nullptr && m_buildDialog->isVisible() && !m_buildDialog->cancelled())
        m_buildDialog->accept();
    setBusy(false);
}

bool MainWindow::offerToBuildMissingDatabase()
{
    if (m_database.isLoaded() || m_busy || m_offeredBuild)
        return false;
    m_offeredBuild = true;
    auto* question = new QMessageBox(QMessageBox::Question, windowTitle(),
        QStringLiteral("マップデータベース（%1）がありません。\n今すぐ作成しますか？\n"
                       "（数秒かかります。作成中に中止できます。）")
            .arg(QString::fromStdString(m_databasePath.string())),
        QMessageBox::NoButton, this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yes = question->addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    question->addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    question->setDefaultButton(yes);
    // The answer arrives through the event loop; yes starts the rebuild as the menu does.
    connect(question, &QMessageBox::finished, this, [this, question, yes] {
        if (question->clickedButton() == yes)
            rebuildDatabase();
    });
    question->open();
    return true;
}

void MainWindow::exportCsv()
{
    // Window-modal and opened without waiting: the chosen name comes back by fileSelected.
    auto* dialog = new QFileDialog(this, QString::fromUtf8(mapdb::CSV_DIALOG_TITLE));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({ QString::fromUtf8(mapdb::CSV_FILTER_CSV),
        QString::fromUtf8(mapdb::CSV_FILTER_ALL) + QStringLiteral(" (*)") });
    dialog->selectNameFilter(QString::fromUtf8(mapdb::CSV_FILTER_CSV));
    dialog->setDefaultSuffix(QString::fromUtf8(mapdb::CSV_DEFAULT_EXTENSION));
    dialog->selectFile(QString::fromUtf8(mapdb::CSV_INITIAL_NAME));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { saveCsvTo(file); });
    dialog->open();
}

void MainWindow::saveCsvTo(const QString& file)
{
    if (file.isEmpty())
        return;
    const std::filesystem::path path = file.toStdString();
    // Nothing is written when the file cannot be saved; the status line says why.
    if (const fileutil::SaveResult saved = writeSelectedRows(path); !saved) {
        qCWarning(lcCorvane101, "could not write the CSV file %s: %s", path.c_str(), saved.reason().c_str());
        showNote(saveFailureText(path, saved));
    }
}

std::vector<mapdb::RowRange> MainWindow::selectedRowRanges() const
{
    const QModelIndexList selected = m_dialog->resultsView()->selectionModel()->selectedRows();
    std::vector<std::uint32_t> rows;
    rows.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& i : selected)
        rows.push_back(static_cast<std::uint32_t>(i.row()));
    return mapdb::rowRangesOf(std::move(rows));
}

fileutil::SaveResult MainWindow::writeSelectedRows(const std::filesystem::path& path) const
{
    return m_model->session().saveCsv(path, selectedRowRanges());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog->resultsView()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before the double-click has already set the selection.
        QMetaObject::invokeMethod(this, &MainWindow::computeSelectedRow, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the window itself (its dialog is disabled during a search).
    if (event->key() == Qt::Key_Escape && m_cancelSearch->isEnabled()) {
        m_jobs->requestStop();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A running search or build is stopped and its worker joined; its result is dropped.
    m_jobs->stopAndJoin();
    if (m_buildDialog != nullptr) {
        m_buildDialog->disconnect(this);
        m_buildDialog->close();
    }
    QMainWindow::closeEvent(event);
}
