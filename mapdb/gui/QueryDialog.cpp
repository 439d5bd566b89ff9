#include "mapdb/gui/QueryDialog.h"

#include "mapdb/gui/ReportBox.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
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

struct ControlPlace
{
    int id;
    int x, y, width, height; // units; a combo box's height includes its drop-down list
};

constexpr ControlPlace PLACES[] = {
    { 1000, 337, 5, 37, 13 },
    { 1001, 401, 5, 35, 13 },
    { 1002, 313, 42, 238, 251 },
    { 1003, 453, 5, 40, 14 },
    { 1004, 4, 83, 300, 207 },
    { 1005, 270, 55, 36, 24 },
    { 1007, 127, 23, 32, 148 },
    { 1008, 30, 38, 46, 182 },
    { 1009, 102, 38, 43, 182 },
    { 1010, 26, 53, 29, 184 },
    { 1011, 30, 7, 33, 125 },
    { 1012, 183, 23, 122, 151 },
    { 1014, 102, 7, 48, 180 },
    { 1015, 152, 7, 45, 193 },
    { 1006, 402, 22, 35, 13 },
    { 1016, 470, 22, 36, 13 },
    { 1017, 317, 24, 58, 11 },
    { 1018, 262, 7, 29, 242 },
    { 1019, 200, 7, 45, 257 },
    { 1020, 170, 38, 27, 184 },
    { 1021, 222, 38, 27, 184 },
    { 1025, 78, 53, 29, 184 },
    { 1026, 130, 53, 29, 184 },
    { 1027, 182, 53, 29, 184 },
    { 1028, 26, 67, 29, 184 },
    { 1029, 78, 67, 29, 184 },
    { 1030, 130, 67, 29, 184 },
    { 1031, 182, 67, 29, 184 },
    { 1032, 234, 53, 29, 184 },
    { 1033, 234, 67, 29, 184 },
    { 1022, 277, 38, 27, 184 },
    { 1023, 30, 23, 59, 182 },
};

const ControlPlace& placeOf(int id)
{
    for (const ControlPlace& p : PLACES) {
        if (p.id == id)
            return p;
    }
    return PLACES[0];
}

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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
    , m_computeButton(new QPushButton(QStringLiteral("計算"), this))
{
    setFont(dialogFont());
    setAutoFillBackground(true);
    m_reportBox->setFont(ReportBox::reportFont());
    m_order = { m_rankBox, m_seedBox, m_reportBox, m_computeButton };
    place(m_rankBox, 1000);
    place(m_seedBox, 1001);
    place(m_reportBox, 1002);
    place(m_computeButton, 1003);
    m_order.push_back(addLabel(QStringLiteral("RANK"), m_rankBox));
    m_order.push_back(addLabel(QStringLiteral("SEED"), m_seedBox));

    m_resultsView = new QTableView(this);
    place(m_resultsView, 1004);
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

    m_searchButton = new QPushButton(QStringLiteral("検索"), this);
    place(m_searchButton, 1005);
    m_order.push_back(m_searchButton);

    auto criterionOf = [](int id) {
        for (int c = 0; c < mapdb::CRITERION_COUNT; ++c) {
            if (mapdb::criterionInfo(static_cast<mapdb::SearchCriterion>(c)).controlId == id)
                return c;
        }
        return -1;
    };

    // The rest in template order, each label just before its control.
    for (std::size_t n = 6; n < std::size(PLACES); ++n) {
        const int id = PLACES[n].id;
        QWidget* control = nullptr;
        QString label;
        if (id == 1006 || id == 1016) {
            QLineEdit* edit = new QLineEdit(this);
            (id == 1006 ? m_startBox : m_lengthBox) = edit;
            label = id == 1006 ? QStringLiteral("開始") : QStringLiteral("長さ");
            control = edit;
        } else if (id == 1017) {
            m_timeTableBox = new QCheckBox(QStringLiteral("中断法秒数?"), this);
            control = m_timeTableBox;
        } else if (id == mapdb::SEED_RANGE_CONTROL_ID) {
            m_seedRangeBox = new QComboBox(this);
            m_seedRangeBox->setEditable(true);
            for (const std::string_view entry : mapdb::SEED_RANGE_ENTRIES)
                m_seedRangeBox->addItem(utf8(entry));
            label = utf8(mapdb::SEED_RANGE_LABEL);
            control = m_seedRangeBox;
        } else if (const int c = criterionOf(id); c >= 0) {
            const auto criterion = static_cast<mapdb::SearchCriterion>(c);
            const mapdb::CriterionInfo& info = mapdb::criterionInfo(criterion);
            QComboBox* box = new QComboBox(this);
            box->setEditable(info.editable);
            box->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& entry : mapdb::criterionEntries(criterion))
                box->addItem(QString::fromStdString(entry));
            m_criteria[static_cast<std::size_t>(c)] = box;
            label = utf8(info.label);
            control = box;
        }
        if (control == nullptr)
            continue;
        place(control, id);
        if (!label.isEmpty())
            m_order.push_back(addLabel(label, control));
        m_order.push_back(control);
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

void QueryDialog::place(QWidget* control, int id)
{
    const ControlPlace& p = placeOf(id);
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

mapdb::SearchCriteria QueryDialog::criteria() const
{
    mapdb::SearchCriteria criteria;
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c)
        criteria.selection[static_cast<std::size_t>(c)] = m_criteria[static_cast<std::size_t>(c)]->currentIndex();
    criteria.seedRangeText = codec::toCp932(m_seedRangeBox->currentText().toStdString());
    return criteria;
}

void QueryDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    // The report box keeps its top-left corner and reaches to 10 pixels from the right and
    // bottom edges; the list keeps its place and width and reaches to 10 pixels from the
    // bottom. Neither shrinks below 40 pixels.
    const QRect report = m_reportBox->geometry();
    m_reportBox->setGeometry(report.left(), report.top(),
        std::max(STRETCH_MINIMUM, width - STRETCH_MARGIN - report.left()),
        std::max(STRETCH_MINIMUM, height - STRETCH_MARGIN - report.top()));
    const QRect list = m_resultsView->geometry();
    m_resultsView->setGeometry(
        list.left(), list.top(), list.width(), std::max(STRETCH_MINIMUM, height - STRETCH_MARGIN - list.top()));
}
