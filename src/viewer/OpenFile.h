#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "codec/CipherDecode.h"
#include "platform/Controls.h"
#include "platform/Daiarog.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "system/FileErase.h"
#include "viewer/TextLayout.h"

class QScrollBar;

namespace tegami {

// The viewer. Its load asks for a message file, decodes it, erases it when the
// message says so, asks for the password if there is one, shows itself and
// plays the text back with the message's effect (typewriter, staff roll or
// plain display) at the delays of the settings file; all of it runs inside the
// load, between the steps of an effect waiting in WaitMilliseconds, so the
// other windows stay usable. The window refuses to close until its load has
// ended. Failures are reported in one Japanese message each and end the load;
// the viewer can then be closed.
class OpenFile : public Form {
  Q_OBJECT

 public:
  // Places itself beside `main_window` at each load.
  explicit OpenFile(const Form& main_window);
  ~OpenFile() override;

  // Shows the viewer as ShowForm() does, with the message file at `path` (a
  // full path) in place of the open dialog's answer; every other step of the
  // load runs as after "開く". A loaded viewer is only brought to the front,
  // and `path` is not opened.
  void ShowFile(const std::filesystem::path& path);

  // Plays a message that is about to be saved as its receiver will see it:
  // `message`'s SourceText and SenderName, each character as a file written
  // from it reads back ("?" for one that code page 932 cannot carry), with
  // its DisplayMode, at the delays of the settings file. The load runs as
  // after "開く" with the file decoded, but reads, writes and erases no file
  // other than reading the settings file (a missing one gives the defaults
  // and is not created), asks for no password whatever `message` holds, and
  // the caption is 「プレビュー」. Closing the preview activates the window of
  // `return_focus` again, when it is still shown, and gives that widget the
  // focus. A viewer that is loaded is only brought to the front, unless it
  // shows a preview that has ended: that one is closed and the new one
  // played in its place. Nothing of `message` is kept but the two texts and
  // the display mode.
  void Preview(const MessageRecord& message, QWidget* return_focus);

  // The controls, as the window's table names them. PictureText is the text
  // surface; Staff the staff roll's viewport above it; Staff2 the strip that
  // is copied into the viewport, never visible, holding only the band of the
  // text that reaches the viewport; TempStaff2 a hidden label, kept empty, as
  // the layout gives the strip's height; TextScroll scrolls the surface once
  // a display has ended.
  PictureBox* const Staff2;
  PictureBox* const PictureText;
  PictureBox* const Staff;
  Label* const TempStaff2;
  Label* const Name;
  Label* const NameText;
  Label* const Copy;
  QScrollBar* const TextScroll;

  // The playback's progress, read by the close guard: the typewriter moves it
  // to the text's length, the staff roll from 151 down to ScrollEnd().
  std::int32_t StepCounter() const { return step_counter_; }
  // The staff roll's last position; none before a staff roll of this load,
  // and during a roll of a long text none until its frames have reached the
  // text's end.
  std::optional<std::int32_t> ScrollEnd() const { return scroll_end_; }
  std::int32_t TimeStampDelay() const { return time_stamp_delay_; }
  std::int32_t StaffScrollDelay() const { return staff_scroll_delay_; }
  const MessageRecord& Record() const { return record_; }
  // True from the start of a load until its sequence has ended.
  bool IsPlaying() const { return sequence_running_; }
  // The laid-out text of the current load (empty before a display); a long
  // text is laid out as far as it has been shown, and the rest of it a slice
  // at a time once a plain or typewriter display has ended.
  const TextLayout& Layout() const { return layout_; }
  // The first line of the text shown at the top of PictureText.
  int TopLine() const { return top_line_; }
  // Lines that PictureText shows whole.
  int VisibleLines() const;
  // Pixels from the surface's left and top edges to the text, as in the
  // composer's box.
  int TextInset() const { return geometry_.inset; }

 protected:
  void OnLoad() override;
  void OnUnload(bool& cancel) override;
  void OnUnloaded() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Once a display has ended: the arrow keys, Page Up and Down, Home and End
  // scroll the text. Escape asks to close the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Outcome { Ended, Stopped };

  void ResetControls();
  Outcome RunLoadSequence();
  void ReadSpeedSettings();
  // Erases the file that was decoded, not whatever OpenPath names by now.
  ErasedFile EraseMessageFile(const FileIdentity& decoded) const;
  bool AskPassword();
  Outcome Play();

  // The three effects; each returns Stopped when the program began to end.
  Outcome PlayTypewriter();
  Outcome PlayStaffRoll();
  void PlayPlain();

  void LayOut();
  // Draws the surface from TopLine(), the text up to `printed` characters.
  void DrawSurface();
  // Keeps the line of the print position on the surface and draws what was
  // printed since text position `from`.
  void FollowPrintPosition(int from);
  void AllowScrolling();
  void DrawBand(int first_row);
  void LayOutSlice();
  // Lays out now, where the rest of a long text is still being laid out, at
  // least `lines` lines below the surface, so that a scroll reaches them.
  void LayOutAhead(int lines);

  const Form& main_window_;
  MessageRecord record_;
  FileDialogRecord dialog_;
  std::int32_t step_counter_ = 0;
  std::optional<std::int32_t> scroll_end_;
  std::int32_t time_stamp_delay_ = 0;
  std::int32_t staff_scroll_delay_ = 0;
  bool sequence_running_ = false;
  std::optional<std::filesystem::path> given_path_;  // ShowFile's file, for the next load only
  // The file of OpenPath in the system's own form: what is read and erased.
  std::filesystem::path open_file_;
  // Preview's message, from Preview() until the preview is closed.
  struct PreviewMessage {
    std::u16string text;
    std::u16string sender;
    std::int32_t display_mode = 0;
    QPointer<QWidget> return_focus;
  };
  std::optional<PreviewMessage> preview_;

  QColor surface_color_;  // PictureText's colour before any load
  TextBoxGeometry geometry_;
  TextLayout layout_;
  QTimer layout_slices_;  // lays out the rest of a long text after a display
  // The text as a screen reader reads it, with "\n" for each CR LF: the
  // record's text itself when it holds none. A typewriter step adds one
  // character of it.
  QString spoken_text_;
  bool slices_held_ = false;  // until the display's first paint or first slice
  int printed_ = 0;   // characters of the text on the surface
  int top_line_ = 0;  // first line shown on the surface
  int band_top_ = 0;  // first strip row held in Staff2
};

// The staff roll's last position for a viewport and strip `s` twips high
// together, the strip itself `strip_pixels` high. Below 10000 twips it is
// 200 - N, N the number of S's first three digits (S / 10 for four digits;
// the viewport alone is 2295 twips high). Mended from 10000 on, where the
// first three digits would stop the roll with the strip still low in the
// viewport and a tenth of S would roll on past a blank viewport for longer
// than the text took: the first position at which the whole strip has left
// the viewport's top.
constexpr std::int32_t ScrollEndFor(std::int32_t s, std::int32_t strip_pixels) {
  if (s < 1000) return 200 - s;
  return s < 10000 ? 200 - s / 10 : -strip_pixels;
}

}  // namespace tegami
