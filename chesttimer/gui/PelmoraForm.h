#pragma once

#include "chesttimer/ChestSession.h"
#include "chesttimer/KeyHook.h"
#include "chesttimer/MapExchange.h"
#include "chesttimer/PelmoraSettings.h"
#include "platform/gui/JobRunner.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CountdownPanel;
class CueSound;
class QComboBox;
class QLabel;
class QMessageBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class StringGrid;
class UpDownControl;

// The chest timer's main form: gets a map report from the map window, shows one floor at a
// time and predicts, against a seconds clock, what each chest of the floor yields.
// Controls and handlers keep the names the form gives them. The chest timer's session holds
// the state and answers every question; the form turns clicks, keys and edits into calls on it
// and draws its answers. A panel beside the form's own area (CountdownPanel) counts down to a
// chosen target (with cues), finds items, calibrates the clock and tells the chests apart.
class PelmoraForm : public QWidget
{
    Q_OBJECT
public:
    // link: the way to the map window (nullptr: none; "生成" then reports that corvane101
    // cannot be started); the exchange over it runs on a worker thread. settingsFile: the
    // settings file read once here.
    PelmoraForm(std::unique_ptr<chesttimer::MapWindowLink> link, const std::filesystem::path& settingsFile,
        chesttimer::MillisecondSource clock = chesttimer::monotonicMilliseconds, QWidget* parent = nullptr);
    ~PelmoraForm() override;

    // Shows a message to the user (a message box unless replaced, for example by a test). The
    // box does not wait: the window, its clock included, goes on behind it.
    using MessageSink = std::function<void(const QString&)>;
    void setMessageSink(MessageSink sink) { m_showMessage = std::move(sink); }

    const chesttimer::ParsedMap& parsedMap() const { return m_session.map(); }
    const chesttimer::ChestSession& session() const { return m_session; }
    const chesttimer::PelmoraSettings& settings() const { return m_settings; }
    bool peekFlag() const { return m_hook.peekFlag(); }
    bool focusFlag() const { return m_hook.focusFlag(); }
    // True from "生成" until the map window's answer has been handled.
    bool isExchanging() const { return m_exchange.isRunning(); }

    // The countdown's target, if one is chosen.
    const std::optional<chesttimer::CountdownTarget>& target() const { return m_session.target(); }
    void setTarget(const std::optional<chesttimer::CountdownTarget>& target);
    // The clock shift in effect for this session, in seconds.
    std::int32_t calibration() const { return m_session.calibration(); }
    // Moves the clock by whole seconds (the running clock at once) and keeps the shift for
    // later starts.
    void nudgeClock(std::int32_t seconds);
    bool readoutFlashing() const { return m_session.readoutFlashing(); }
    // The grid column (1..3) whose chest is marked on the floor drawing, 0 for none.
    int markedChest() const { return m_session.markedChest(); }
    // Plays a cue tone (a CueSound unless replaced, for example by a test).
    using CuePlayer = std::function<void(chesttimer::CueKind kind, int volume)>;
    void setCuePlayer(CuePlayer player) { m_playCue = std::move(player); }
    // Width of the panel added beside the form's own 897 x 515 area.
    static constexpr int PANEL_WIDTH = 300;

signals:
    // The map exchange started by Button1Click has ended and its result is on view (or its
    // message shown).
    void exchangeFinished();

public:
    // The form's controls, named as the form names them (made in createControls).
    QLabel* Label1;
    QLineEdit* RankEdit;
    QLabel* Label2;
    QLineEdit* SeedEdit;
    QPushButton* Button1;
    QComboBox* ComboBox1;
    QPushButton* Button4;
    QLabel* NameLabel;
    QLabel* DepthLabel;
    QTextEdit* MapMemo;
    QLineEdit* DepthEdit;
    UpDownControl* UpDown1;
    QPushButton* FisrtButton;
    QPushButton* LastButton;
    QPushButton* PrevButton;
    QPushButton* NextButton;
    QPlainTextEdit* Memo1;
    QLineEdit* SecEdit;
    UpDownControl* UpDown2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    QToolButton* StartButton;
    QToolButton* StopButton;
    StringGrid* StringGrid1;
    QTimer* Timer1;

    // The added panel.
    CountdownPanel* TimerPanel;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ComboBox1Change(int index);
    void DepthEditChange();
    void SecEditChange();
    void NextButtonClick();
    void PrevButtonClick();
    void FisrtButtonClick();
    void LastButtonClick();
    void StartButtonClick();
    void StopButtonClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate(const std::filesystem::path& settingsFile);
    void createControls();
    void createPanel();
    void RankEditEnter();
    void RankEditExit();
    bool keyHook(QObject* watched, QEvent* event);
    void applySteps(const chesttimer::KeyHook::Outcome& outcome);
    void stepFloor(chesttimer::FloorStep step);
    void StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected);
    void drawGrid(chesttimer::RefillResult refill);
    void drawFloor();
    void drawChestMark();
    void drawTarget();
    void showSessionSecond();
    void clockMoved();
    void gridCellClicked(int row, int column);
    bool shortcutKey(int key);
    void exchangeDone(const chesttimer::ExchangeResult& result);
    void setExchangeCommandsEnabled(bool enabled);
    void setMemo1Report(const std::string& cp932);
    void showConversionError(const QString& text);
    void openMessageBox(const QString& text);

    std::unique_ptr<chesttimer::MapWindowLink> m_link;
    chesttimer::ChestSession m_session;
    chesttimer::PelmoraSettings m_settings;
    chesttimer::KeyHook m_hook;
    std::string m_memo1Text; // the Shift_JIS text shown in Memo1
    MessageSink m_showMessage;
    QPointer<QMessageBox> m_openMessage;
    CuePlayer m_playCue;
    CueSound* m_sound = nullptr;
    // Declared after m_link: destroyed (stopped and joined) before the link it uses.
    JobRunner m_exchange;
};
