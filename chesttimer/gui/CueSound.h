#pragma once

#include "chesttimer/ChestCountdown.h"

#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;

// The tones of the countdown cues, synthesised (a sine with soft edges; no sound files) and
// played on the default audio output. Without an output device the cues stay silent: play()
// then does nothing, and the absence is only logged.
class CueSound : public QObject
{
    Q_OBJECT
public:
    explicit CueSound(QObject* parent = nullptr);
    ~CueSound() override;

    // volume: percent.
    void play(chesttimer::CueKind kind, int volume);
    // False once it is known that no tone can be played.
    bool available() const { return m_available; }

    // The samples of a tone in the given format (16-bit integer or 32-bit float, any channel
    // count): frequency in hertz, length in milliseconds.
    static QByteArray tone(const QAudioFormat& format, double frequency, int milliseconds);

private:
    bool open();

    bool m_opened = false;
    bool m_available = true;
    QAudioFormat m_format;
    QByteArray m_short;
    QByteArray m_long;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};
