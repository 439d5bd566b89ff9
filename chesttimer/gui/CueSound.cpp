/*
 * Synthesises the two cue tones as raw samples and plays them on the default audio output. open()
 * runs once, from the first play(): it picks a format (48 kHz mono 16-bit, else the device's
 * preferred one with its sample type forced to Int16 or Float), renders both tones and creates the
 * sink. play() then points the one shared buffer at the chosen tone and restarts the sink. A
 * failure at either stage leaves m_available false, so every later play() returns at once.
 */
#include "chesttimer/gui/CueSound.h"

#include "chesttimer/gui/PelmoraLog.h"

#include "chesttimer/ChestCountdown.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int EDGE_MS = chesttimer::CUE_TONE_EDGE_MS;

}

CueSound::CueSound(QObject* parent)
    : QObject(parent)
{
}

CueSound::~CueSound()
{
    if (m_sink)
        m_sink->stop();
}

QByteArray CueSound::tone(const QAudioFormat& format, double frequency, int milliseconds)
{
    const int rate = format.sampleRate();
    const int channels = std::max(format.channelCount(), 1);
    // For example, 48000 Hz and 200 ms give 9600 frames.
    const int frames = rate * milliseconds / 1000;
    // At least one frame, so the envelope's divisions never divide by zero.
    const int edge = std::max(rate * EDGE_MS / 1000, 1);
    QByteArray data;
    data.resize(static_cast<qsizetype>(frames) * channels * format.bytesPerSample());
    char* out = data.data();
    for (int i = 0; i < frames; ++i) {
        // A linear fade in over the first edge frames and out over the last ones, 1 in between;
        // with edge 480, frame 240 gets 0.5.
        const double envelope
            = std::min({ 1.0, static_cast<double>(i) / edge, static_cast<double>(frames - 1 - i) / edge });
        // The peak is 0.8 of full scale, and each channel gets the same value.
        const double value = 0.8 * envelope * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (format.sampleFormat() == QAudioFormat::Float) {
                const auto sample = static_cast<float>(value);
                std::memcpy(out, &sample, sizeof sample);
                out += sizeof sample;
            } else {
                // A peak of 0.8 becomes about 26214.
                const auto sample = static_cast<qint16>(value * 32767.0);
                std::memcpy(out, &sample, sizeof sample);
                out += sizeof sample;
            }
        }
    }
    return data;
}

bool CueSound::open()
{
    // Only one attempt is made; later calls return the cached result.
    if (m_opened)
        return m_available;
    m_opened = true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCDebug(lcPelmora) << "no audio output: the cues are shown only";
        m_available = false;
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        if (format.sampleFormat() != QAudioFormat::Int16 && format.sampleFormat() != QAudioFormat::Float)
            format.setSampleFormat(QAudioFormat::Int16);
    }
    // A positive rate is required because tone() divides by it.
    if (!device.isFormatSupported(format) || format.sampleRate() <= 0) {
        qCInfo(lcPelmora) << "audio output" << device.description()
                          << "takes no format of the cues: they are shown only";
        m_available = false;
        return false;
    }
    m_format = format;
    m_short = tone(format, chesttimer::SHORT_CUE_TONE.hertz, chesttimer::SHORT_CUE_TONE.milliseconds);
    m_long = tone(format, chesttimer::LONG_CUE_TONE.hertz, chesttimer::LONG_CUE_TONE.milliseconds);
    m_sink = std::make_unique<QAudioSink>(device, format);
    return true;
}

void CueSound::play(chesttimer::CueKind kind, int volume)
{
    if (!open())
        return;
    // A cue still sounding is cut off, and the buffer is closed and reopened so the new tone is
    // read from its start.
    m_sink->stop();
    m_buffer.close();
    m_buffer.setData(kind == chesttimer::CueKind::Long ? m_long : m_short);
    m_buffer.open(QIODevice::ReadOnly);
    // The percent is clamped, then scaled, so 75 becomes 0.75.
    m_sink->setVolume(std::clamp(volume, 0, 100) / 100.0);
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError) {
        qCInfo(lcPelmora) << "audio output failed:" << m_sink->error() << "- the cues are shown only";
        // Dropping the sink with m_available false makes open(), and so play(), fail from now on.
        m_sink.reset();
        m_available = false;
    }
}
