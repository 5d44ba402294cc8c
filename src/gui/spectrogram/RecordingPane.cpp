/*
 * Puts one recording's picture above a row of playback controls and runs at most one playback at a
 * time. SetRecording stops the sound, then hands the new path to the view. Play opens a source and
 * starts a sink that pulls samples from it; Stop undoes both and is also reached when the sink
 * goes idle and on destruction. A non-null sink_ means playing, and UpdateButtons derives the
 * state of both buttons from it.
 */
#include "gui/spectrogram/RecordingPane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/QtText.h"
#include "gui/spectrogram/SpectrogramView.h"
#include "gui/spectrogram/TimeExpandedSource.h"

#ifdef TK6200_HAVE_AUDIO
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#endif

namespace tk6200::gui {

RecordingPane::RecordingPane(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new SpectrogramView(this);
  view_->setObjectName(QStringLiteral("spectrogram"));
  layout->addWidget(view_, 1);
  auto* row = new QHBoxLayout;
  play_ = new QPushButton(tr("Play"), this);
  stop_ = new QPushButton(tr("Stop"), this);
  factor_ = new QComboBox(this);
  for (int factor : {10, 20, 5, 1})
    factor_->addItem(QStringLiteral("x%1 slower").arg(factor), factor);
  // Index 3 is the factor 1 of the list above; only its label changes, so Factor() still reads 1
  // from its data.
  factor_->setItemText(3, tr("real time"));
  // Named as a screen reader announces them.
  play_->setAccessibleName(play_->text());
  stop_->setAccessibleName(stop_->text());
  factor_->setAccessibleName(tr("Playback speed"));
  note_ = new QLabel(this);
  row->addWidget(play_);
  row->addWidget(stop_);
  row->addWidget(factor_);
  row->addWidget(note_, 1);
  layout->addLayout(row);
  connect(play_, &QPushButton::clicked, this, [this] { Play(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  if (!HasAudioOutput()) note_->setText(tr("No audio output"));
  UpdateButtons();
}

RecordingPane::~RecordingPane() {
  // Ends the playback while the source still exists; the base class then deletes both objects as
  // children.
  Stop();
}

bool RecordingPane::HasAudioOutput() {
#ifdef TK6200_HAVE_AUDIO
  return !QMediaDevices::audioOutputs().isEmpty();
#else
  return false;
#endif
}

unsigned RecordingPane::Factor() const {
  return factor_->currentData().toUInt();
}

void RecordingPane::SetRecording(const std::string& path) {
  // Choosing the same recording again keeps its playback and its zoom.
  if (path == path_) return;
  Stop();
  path_ = path;
  view_->SetRecording(path);
  UpdateButtons();
}

void RecordingPane::UpdateButtons() {
  const bool playing = sink_ != nullptr;
  play_->setEnabled(!path_.empty() && !playing && HasAudioOutput());
  stop_->setEnabled(playing);
}

void RecordingPane::Play() {
#ifdef TK6200_HAVE_AUDIO
  Stop();
  auto* source = new TimeExpandedSource(this);
  std::string message;
  if (!source->OpenRecording(path_, Factor(), &message)) {
    note_->setText(controls::ToQString(message));
    delete source;
    return;
  }
  QAudioFormat format;
  format.setSampleRate(source->SampleRate());
  format.setChannelCount(source->Channels());
  // The source hands out 24-bit samples as 32-bit ones, so Int32 covers both.
  format.setSampleFormat(source->BitsPerSample() == 8    ? QAudioFormat::UInt8
                         : source->BitsPerSample() == 16 ? QAudioFormat::Int16
                                                         : QAudioFormat::Int32);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  // Tested before source_ and sink_ are set, so a refused format leaves only the local source to
  // delete.
  if (!device.isFormatSupported(format)) {
    note_->setText(tr("The audio output cannot play %1 Hz").arg(source->SampleRate()));
    delete source;
    return;
  }
  source_ = source;
  sink_ = new QAudioSink(device, format, this);
  connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
    if (state == QAudio::IdleState) Stop();
  });
  note_->setText(tr("%1 Hz").arg(source->SampleRate()));
  sink_->start(source_);
#endif
  UpdateButtons();
}

void RecordingPane::Stop() {
#ifdef TK6200_HAVE_AUDIO
  // The sink stops before its source is closed, because it reads from it. Deletion is deferred
  // since Stop can run inside the sink's own stateChanged signal.
  if (sink_ != nullptr) {
    sink_->stop();
    sink_->deleteLater();
    sink_ = nullptr;
  }
#endif
  if (source_ != nullptr) {
    source_->close();
    source_->deleteLater();
    source_ = nullptr;
  }
  if (play_ != nullptr) UpdateButtons();
}

}  // namespace tk6200::gui
