#include "mapdb/gui/QueryDialog.h"

#include "mapdb/MapWindowCaptions.h"
#include "mapdb/gui/CorvaneLog.h"
#include "mapdb/gui/ReportBox.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

namespace {

// The dialog is laid out in dialog units of its 12-pixel fixed-pitch font: a unit is a
// quarter of the average character width (6 px) across and an eighth of the character
// height (12 px) down, so one and a half pixels either way.
constexpr int DESIGN_WIDTH = 559;
constexpr int DESIGN_HEIGHT = 299;
constexpr int EDIT_HEIGHT = 13; // units; also the visible height of a combo box
constexpr int LABEL_GAP = 2; // units between a label and its control
constexpr int STRETCH_MARGIN = 10; // pixels kept free right of and below the report box and list
constexpr int STRETCH_MINIMUM = 40; // pixels

using namespace mapdb;

struct ControlPlace
{
    ControlId id;
    int x, y, width, height; // units; a combo box's height includes its drop-down list
};

constexpr ControlPlace PLACES[] = {
    { CONTROL_RANK_EDIT, 337, 5, 37, 13 },
    { CONTROL_SEED_EDIT, 401, 5, 35, 13 },
    { CONTROL_REPORT, 313, 42, 238, 251 },
    { CONTROL_COMPUTE, 453, 5, 40, 14 },
    { CONTROL_RESULTS, 4, 83, 300, 207 },
    { CONTROL_SEARCH, 270, 55, 36, 24 },
    { CONTROL_ENEMY_RANK, 127, 23, 32, 148 },
    { CONTROL_TERRAIN, 30, 38, 46, 182 },
    { CONTROL_DEPTH, 102, 38, 43, 182 },
    { CONTROL_CHEST_S, 26, 53, 29, 184 },
    { CONTROL_RANK_CLASS, 30, 7, 33, 125 },
    { CONTROL_BOSS, 183, 23, 122, 151 },
    { CONTROL_WORD1, 102, 7, 48, 180 },
    { CONTROL_WORD2, 152, 7, 45, 193 },
    { CONTROL_TIME_START, 402, 22, 35, 13 },
    { CONTROL_TIME_LENGTH, 470, 22, 36, 13 },
    { CONTROL_TIME_TABLE, 317, 24, 58, 11 },
    { CONTROL_LEVEL, 262, 7, 29, 242 },
    { CONTROL_WORD3, 200, 7, 45, 257 },
    { CONTROL_NO_ENEMIES, 170, 38, 27, 184 },
    { CONTROL_ONLY_ONE, 222, 38, 27, 184 },
    { CONTROL_CHEST_A, 78, 53, 29, 184 },
    { CONTROL_CHEST_B, 130, 53, 29, 184 },
    { CONTROL_CHEST_C, 182, 53, 29, 184 },
    { CONTROL_CHEST_E, 26, 67, 29, 184 },
    { CONTROL_CHEST_F, 78, 67, 29, 184 },
    { CONTROL_CHEST_G, 130, 67, 29, 184 },
    { CONTROL_CHEST_H, 182, 67, 29, 184 },
    { CONTROL_CHEST_D, 234, 53, 29, 184 },
    { CONTROL_CHEST_I, 234, 67, 29, 184 },
    { CONTROL_REDUCED, 277, 38, 27, 184 },
    { CONTROL_SEED_RANGE, 30, 23, 59, 182 },
};

// The place of a control of the template. An id without a place is a fault of the program:
// it stops a debug build and is logged (the control is then put at the dialog's origin).
ControlPlace placeOf(ControlId id)
{
    for (const ControlPlace& p : PLACES) {
        if (p.id == id)
            return p;
    }
    qCCritical(lcCorvane101, "the query dialog has no place for control %d", static_cast<int>(id));
    Q_ASSERT_X(false, "QueryDialog", "control id without a place");
    return { id, 0, 0, 0, 0 };
}

}

// The dialog's font is the report box's fixed-pitch font.
QFont QueryDialog::dialogFont() { return ReportBox::reportFont(); }

int QueryDialog::unitsToPixels(int units) { return (units * 3 + 1) / 2; }

QSize QueryDialog::designSize() { return { unitsToPixels(DESIGN_WIDTH), unitsToPixels(DESIGN_HEIGHT) }; }

QueryDialog::QueryDialog(QWidget* parent)
    : QWidget(parent)
    // Nothing may be created in the dialog ahead of these four.
    , m_rankBox(new QLineEdit(this))
    , m_seedBox(new QLineEdit(this))
    , m_reportBox(new ReportBox(this))
    , m_computeButton(new QPushButton(codec::fromUtf8(COMPUTE_CAPTION), this))
{
    setFont(dialogFont());
    setAutoFillBackground(true);
    m_reportBox->setFont(ReportBox::reportFont());
    m_order = { m_rankBox, m_seedBox, m_reportBox, m_computeButton };
    place(m_rankBox, CONTROL_RANK_EDIT);
    place(m_seedBox, CONTROL_SEED_EDIT);
    place(m_reportBox, CONTROL_REPORT);
    place(m_computeButton, CONTROL_COMPUTE);
    m_order.push_back(addLabel(QStringLiteral("RANK"), m_rankBox));
    m_order.push_back(addLabel(QStringLiteral("SEED"), m_seedBox));

    m_resultsView = new QTableView(this);
    place(m_resultsView, CONTROL_RESULTS);
    m_resultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_resultsView->setShowGrid(true);
    m_resultsView->setWordWrap(false);
    m_resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultsView->setAlternatingRowColors(false);
    m_resultsView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_resultsView->verticalHeader()->hide();
    m_resultsView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultsView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_resultsView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_resultsView->horizontalHeader()->setHighlightSections(false);
    m_resultsView->horizontalHeader()->setSectionsClickable(true);
    m_resultsView->horizontalHeader()->setMinimumSectionSize(8);
    m_order.push_back(m_resultsView);

    m_searchButton = new QPushButton(codec::fromUtf8(SEARCH_CAPTION), this);
    place(m_searchButton, CONTROL_SEARCH);
    m_order.push_back(m_searchButton);

    // The rest in template order, each label just before its control.
    for (std::size_t n = 6; n < std::size(PLACES); ++n) {
        const ControlId id = PLACES[n].id;
        QWidget* control = nullptr;
        QString label;
        if (id == CONTROL_TIME_START || id == CONTROL_TIME_LENGTH) {
            QLineEdit* edit = new QLineEdit(this);
            (id == CONTROL_TIME_START ? m_startBox : m_lengthBox) = edit;
            label = codec::fromUtf8(id == CONTROL_TIME_START ? TIME_START_CAPTION : TIME_LENGTH_CAPTION);
            control = edit;
        } else if (id == CONTROL_TIME_TABLE) {
            m_timeTableBox = new QCheckBox(codec::fromUtf8(TIME_TABLE_CAPTION), this);
            control = m_timeTableBox;
        } else if (id == CONTROL_SEED_RANGE) {
            m_seedRangeBox = new QComboBox(this);
            m_seedRangeBox->setEditable(true);
            for (const std::string_view entry : mapdb::SEED_RANGE_ENTRIES)
                m_seedRangeBox->addItem(codec::fromUtf8(entry));
            label = codec::fromUtf8(SEED_RANGE_LABEL);
            control = m_seedRangeBox;
        } else if (const std::optional<SearchCriterion> c = criterionOfControl(id)) {
            const SearchCriterion criterion = *c;
            const CriterionInfo& info = criterionInfo(criterion);
            QComboBox* box = new QComboBox(this);
            // Every criterion takes typed ranges and lists, so every list is editable; an entry
            // chosen from it reads as before.
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& entry : mapdb::criterionEntries(criterion))
                box->addItem(QString::fromStdString(entry));
            m_criteria[static_cast<std::size_t>(criterion)] = box;
            connect(box, &QComboBox::editTextChanged, this, [this, criterion] { markBox(criterion); });
            label = codec::fromUtf8(info.label);
            control = box;
        }
        if (control == nullptr) {
            qCCritical(lcCorvane101, "the query dialog has no control for id %d", static_cast<int>(id));
            Q_ASSERT_X(false, "QueryDialog", "control id without a control");
            continue;
        }
        place(control, id);
        if (!label.isEmpty())
            m_order.push_back(addLabel(label, control));
        m_order.push_back(control);
    }

    // The report box, and the controls above it, move right when the window is wider than
    // the dialog's design; the list grows.
    m_reportPlace = m_reportBox->geometry();
    m_listPlace = m_resultsView->geometry();
    for (QWidget* control : m_order) {
        if (control != m_reportBox && control->geometry().left() >= m_reportPlace.left())
            m_rightPanel.emplace_back(control, control->geometry());
    }

    // Every combo box of a criterion starts without a selection, which reads as "any".
    for (QComboBox* box : m_criteria)
        box->setCurrentIndex(-1);
    m_seedRangeBox->setCurrentIndex(mapdb::SEED_RANGE_DEFAULT_ENTRY);

    m_rankBox->setText(QStringLiteral("B7"));
    m_seedBox->setText(QStringLiteral("3CA2"));
    m_startBox->setText(QStringLiteral("2"));
    m_lengthBox->setText(QStringLiteral("1"));
    m_timeTableBox->setChecked(true);

    resize(designSize());
}

void QueryDialog::place(QWidget* control, ControlId id)
{
    const ControlPlace p = placeOf(id);
    const bool combo = qobject_cast<QComboBox*>(control) != nullptr;
    const int height = combo ? EDIT_HEIGHT : p.height;
    control->setGeometry(unitsToPixels(p.x), unitsToPixels(p.y), unitsToPixels(p.width), unitsToPixels(height));
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        // The template's height is that of the open list: the edit line plus 8-unit rows.
        box->setMaxVisibleItems(std::max(1, (p.height - EDIT_HEIGHT) / 8));
        box->setMinimumContentsLength(1);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
}

QLabel* QueryDialog::addLabel(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QRect c = control->geometry();
    const int width = label->fontMetrics().horizontalAdvance(text) + 2;
    const int right = c.left() - unitsToPixels(LABEL_GAP);
    label->setGeometry(right - width, c.top(), width, c.height());
    label->setBuddy(control);
    return label;
}

mapdb::CriterionBox QueryDialog::box(mapdb::SearchCriterion criterion) const
{
    const QComboBox* combo = m_criteria[static_cast<std::size_t>(criterion)];
    const int index = combo->currentIndex();
    const bool chosen = index >= 0 && combo->currentText() == combo->itemText(index);
    return { combo->currentText().toStdString(), chosen ? index : -1 };
}

mapdb::CriteriaReading QueryDialog::readCriteria() const
{
    std::array<mapdb::CriterionBox, mapdb::CRITERION_COUNT> boxes;
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c)
        boxes[static_cast<std::size_t>(c)] = box(static_cast<mapdb::SearchCriterion>(c));
    return mapdb::readCriteria(boxes, codec::toCp932(m_seedRangeBox->currentText()));
}

bool QueryDialog::isMarkedNotUnderstood(mapdb::SearchCriterion criterion) const
{
    return m_criteria[static_cast<std::size_t>(criterion)]->property("notUnderstood").toBool();
}

void QueryDialog::markBox(mapdb::SearchCriterion criterion)
{
    QComboBox* combo = m_criteria[static_cast<std::size_t>(criterion)];
    const mapdb::CriterionText text = mapdb::readCriterionBox(criterion, box(criterion));
    const bool bad = !text.ok();
    if (combo->property("notUnderstood").toBool() == bad)
        return;
    combo->setProperty("notUnderstood", bad);
    QLineEdit* edit = combo->lineEdit();
    QPalette palette = combo->palette();
    if (bad) {
        // A pale red field with dark text reads on light and dark themes alike.
        palette.setColor(QPalette::Base, QColor(255, 205, 205));
        palette.setColor(QPalette::Text, QColor(128, 0, 0));
    }
    edit->setPalette(palette);
    combo->setToolTip(bad ? problemText(criterion, text) : QString());
}

QString QueryDialog::criterionName(mapdb::SearchCriterion criterion)
{
    return codec::fromUtf8(criterionDisplayName(criterion));
}

QString QueryDialog::problemText(mapdb::SearchCriterion criterion, const mapdb::CriterionText& text)
{
    return codec::fromUtf8(criterionProblemText(criterion, text));
}

void QueryDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    // Width beyond the dialog's own is shared: the list grows by half of it and the report
    // box with the controls above it moves right by that half.
    const int shift = std::max(0, width - designSize().width()) / 2;
    for (const auto& [control, place] : m_rightPanel)
        control->move(place.topLeft() + QPoint(shift, 0));
    // The report box reaches to 10 pixels from the right and bottom edges; the list reaches
    // to 10 pixels from the bottom. Neither shrinks below 40 pixels.
    const QRect report = m_reportPlace.translated(shift, 0);
    m_reportBox->setGeometry(report.left(), report.top(),
        std::max(STRETCH_MINIMUM, width - STRETCH_MARGIN - report.left()),
        std::max(STRETCH_MINIMUM, height - STRETCH_MARGIN - report.top()));
    m_resultsView->setGeometry(m_listPlace.left(), m_listPlace.top(), m_listPlace.width() + shift,
        std::max(STRETCH_MINIMUM, height - STRETCH_MARGIN - m_listPlace.top()));
}
