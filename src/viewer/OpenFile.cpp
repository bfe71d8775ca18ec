#include "viewer/OpenFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "codec/KeyFile.h"
#include "platform/Controls.h"
#include "system/FileErase.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "system/NativePath.h"
#include "platform/PictureBox.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "settings/SettingsFile.h"

namespace tegami {
namespace {

constexpr int kClientWidth = 5085;
constexpr int kClientHeight = 6300;
constexpr int kSurfaceLeft = 120;
constexpr int kSurfaceTop = 720;
constexpr int kSurfaceSize = 4815;
constexpr int kPlacementOffset = 500;

const QString kCaption = QStringLiteral("OpenFile");
const QString kPreviewCaption = QStringLiteral(u"プレビュー");
const QString kFooter = QStringLiteral(u"Tegami — 暗号化された手紙を読みます");
constexpr std::u16string_view kFilter = u"Dtrsファイル|*.dtrs";
constexpr std::u16string_view kOpenTitle = u"ファイルを開く";
const QString kPasswordPrompt = QStringLiteral(u"PassWordを入力してください。");
const QString kPasswordTitle = QStringLiteral("PassWord");
const QString kWrongPassword = QStringLiteral(u"PassWordが違います。");
const QString kStillReadable =
    QStringLiteral(u"メッセージファイルを消去しましたが、このファイルには別の名前（ハードリンク）もあるため、"
                   u"メッセージはその名前でまだ読めます。");
const QString kCannotRead = QStringLiteral(u"メッセージファイルを読めませんでした。");
const std::string kTakeUpGroupKey = "グループの鍵は「オプション → 鍵…」で読み込めます。";

std::int32_t TextLength(const MessageRecord& record) {
  return static_cast<std::int32_t>(record.DecodedText.size());
}

// Reads the message file into the record. A file that does not decode under
// the key in use, or decodes to nothing a writer stores, is never shown as an
// empty message: its report (the one text of it) names the file, the record
// and the kind of damage, where the key in use lives and where a group's key
// is taken up.
FileIdentity DecodeLetter(MessageRecord& record, const std::filesystem::path& file) {
  try {
    const FileIdentity decoded = DecodeMessageFile(record, file);
    CheckWrittenWithThisKey(record);
    return decoded;
  } catch (const MessageFileError& error) {
    if (error.damage() != MessageDamage::kUndecodable) throw;
    throw std::runtime_error(std::string(error.what()) + "\n" + DescribeKeyInUse() + "\n" + kTakeUpGroupKey);
  }
}

}  // namespace

OpenFile::OpenFile(const Form& main_window)
    : Form(FormBorder::FixedToolWindow, kClientWidth, kClientHeight),
      Staff2(new PictureBox(Client())),
      PictureText(new PictureBox(Client())),
      Staff(new PictureBox(Client())),  // made after PictureText, so it lies above it
      TempStaff2(new Label(Client())),
      Name(new Label(Client())),
      NameText(new Label(Client())),
      Copy(new Label(Client())),
      TextScroll(new QScrollBar(Qt::Vertical, Client())),
      main_window_(main_window) {
  setFont(GothicFont());
  SetCaption(kCaption);

  PlaceTwips(Staff2, 120, 360, kSurfaceSize, 375);
  Staff2->hide();
  PlaceTwips(PictureText, kSurfaceLeft, kSurfaceTop, kSurfaceSize, kSurfaceSize);
  PlaceTwips(Staff, 120, 1920, kSurfaceSize, 2295);
  Staff->hide();
  PlaceTwips(TempStaff2, 120, 120, 90, 180);
  TempStaff2->hide();
  PlaceTwips(Name, 2760, 230, 450, 180);
  Name->SetCaption(QStringLiteral("Name:"));
  PlaceTwips(NameText, 3240, 240, 90, 180);
  PlaceTwips(Copy, 960, 6120, 4140, 180);
  Copy->SetCaption(kFooter);

  // The scroll bar fills the window's margin right of the surface.
  const int surface_right = TwipsToPixels(kSurfaceLeft + kSurfaceSize);
  TextScroll->setGeometry(surface_right, TwipsToPixels(kSurfaceTop), TwipsToPixels(kClientWidth) - surface_right,
                          TwipsToPixels(kSurfaceSize));
  TextScroll->hide();
  connect(TextScroll, &QScrollBar::valueChanged, this, [this](int value) {
    if (value == top_line_ || layout_.LineCount() == 0) return;
    top_line_ = value;
    DrawSurface();
  });
  PictureText->installEventFilter(this);
  layout_slices_.setInterval(0);
  connect(&layout_slices_, &QTimer::timeout, this, &OpenFile::LayOutSlice);

  // A screen reader reads the message from the surface, which takes the
  // focus so that the reader announces it, and the sender's name from
  // NameText.
  PictureText->setAccessibleName(QStringLiteral(u"メッセージ"));
  PictureText->SetReaderRole(PictureBox::ReaderRole::Text);
  PictureText->setFocusPolicy(Qt::StrongFocus);
  PictureText->setFocus(Qt::OtherFocusReason);
  Staff->setAccessibleName(QStringLiteral(u"スタッフロール"));

  surface_color_ = PictureText->BackColor();
  geometry_ = MultiLineTextBoxGeometry(PictureText->width(), PictureText->font());
}

OpenFile::~OpenFile() = default;

void OpenFile::ShowFile(const std::filesystem::path& path) {
  if (IsLoaded()) {
    ShowForm();
    return;
  }
  // A load that ends before it comes to the file leaves it to no later load.
  struct Forget {
    std::optional<std::filesystem::path>& path;
    ~Forget() { path.reset(); }
  } forget{given_path_};
  given_path_ = path;
  ShowForm();
}

void OpenFile::Preview(const MessageRecord& message, QWidget* return_focus) {
  if (IsLoaded()) {
    // A letter, or a preview still playing, is only brought to the front.
    if (!preview_ || sequence_running_ || !UnloadForm()) {
      ShowForm();
      return;
    }
    // The preview that ended gave the focus back on closing; the new one
    // takes it again.
  }
  preview_ = PreviewMessage{AsDecoded(message.SourceText), AsDecoded(message.SenderName), message.DisplayMode,
                            return_focus};
  ShowForm();
  // A load that did not start (the program is ending) leaves nothing to a
  // later "開く".
  if (!IsLoaded()) preview_.reset();
}

void OpenFile::ResetControls() {
  SetCaption(kCaption);
  NameText->SetCaption(QString());
  PictureText->SetBackColor(surface_color_);
  PictureText->SetPrintPosition(QPoint(0, 0));
  // The surface's text for screen readers refers to the record's text, as
  // the layout does: both go before the record changes.
  PictureText->SetAccessibleText(QString());
  spoken_text_ = QString();
  // Erasing the pictures and dropping the layout keeps no earlier message
  // in memory.
  Staff->hide();
  Staff->SetBackColor(Staff->BackColor());
  Staff2->SetHeightTwips(375);
  Staff2->SetBackColor(Staff2->BackColor());
  TempStaff2->SetCaption(QString());
  TextScroll->hide();
  layout_slices_.stop();
  layout_ = TextLayout();
  printed_ = 0;
  top_line_ = 0;
  band_top_ = 0;
}

void OpenFile::OnLoad() {
  sequence_running_ = true;
  ResetControls();
  Outcome outcome = Outcome::Stopped;
  RunGuarded(this, QStringLiteral(u"メッセージを表示できませんでした。"), [&] { outcome = RunLoadSequence(); });
  if (outcome == Outcome::Stopped) {
    // A failure or the program's end broke the sequence off: the guard's
    // first rule lets the window close.
    step_counter_ = TextLength(record_);
  }
  sequence_running_ = false;
}

OpenFile::Outcome OpenFile::RunLoadSequence() {
  MoveTwips(main_window_.LeftTwips() + kPlacementOffset, main_window_.TopTwips() + kPlacementOffset);
  step_counter_ = 0;
  scroll_end_.reset();
  ReadSpeedSettings();
  InitFileDialog(dialog_, kFilter, u"");

  record_.SavePath.clear();
  record_.SourceText.clear();
  record_.DecodedText.clear();
  record_.SenderName.clear();
  record_.PassWordValue.clear();
  record_.DisplayMode = 0;
  record_.DeleteMode = 0;
  // A preview reads no file with the key; its text comes as a reader of any
  // key would decode it.
  if (!preview_ && !RunGuarded(this, QStringLiteral(u"鍵ファイルを読めないため、メッセージを開けません。"),
                               [this] { LoadProgramCodeTable(record_); })) {
    return Outcome::Stopped;
  }

  // OpenPath is the path's text, to be shown; the file read and erased is
  // open_file_, which a name that is no valid text still names.
  if (preview_) {
    // In place of the dialog and the file: the message as the file would
    // carry it, with no password and nothing to erase.
    record_.OpenPath.clear();
    open_file_.clear();
    record_.DecodedText = preview_->text;
    record_.SenderName = preview_->sender;
    record_.DisplayMode = preview_->display_mode;
  } else if (given_path_) {
    open_file_ = *std::exchange(given_path_, std::nullopt);
    record_.OpenPath = PathText(open_file_);
  } else {
    record_.OpenPath = ShowOpenDialog(this, dialog_, kOpenTitle);
    open_file_ = NativePath(record_.OpenPath);
  }
  if (IsProgramEnding()) return Outcome::Stopped;
  if (record_.OpenPath.empty() && !preview_) return Outcome::Ended;

  // A file whose reading failed is kept, whatever its delete mode read as.
  FileIdentity decoded;
  if (!preview_ && !RunGuarded(this, kCannotRead, [&] { decoded = DecodeLetter(record_, open_file_); })) {
    return Outcome::Stopped;
  }
  if (record_.DeleteMode == 1) {
    // The message is shown all the same; the user learns that the file stays.
    ErasedFile erased = ErasedFile::kGone;
    RunGuarded(this, QStringLiteral(u"開いたら消去する設定のメッセージファイルを消去できませんでした。"),
               [&] { erased = EraseMessageFile(decoded); });
    if (IsProgramEnding()) return Outcome::Stopped;
    // Mended: erasing one name of a file with others left the message readable
    // without a word.
    if (erased == ErasedFile::kStillUnderAnotherName) {
      CurrentPrompts().MessageBox(this, kStillReadable, ProgramTitle());
      if (IsProgramEnding()) return Outcome::Stopped;
    }
  }

  SetCaption(preview_ ? kPreviewCaption : QString::fromStdU16String(record_.OpenPath));
  NameText->SetCaption(QString::fromStdU16String(record_.SenderName));
  PictureText->SetBackColor(Qt::white);
  PictureText->SetPrintPosition(QPoint(0, 0));

  if (!record_.PassWordValue.empty() && !AskPassword()) {
    if (IsProgramEnding()) return Outcome::Stopped;
    step_counter_ = TextLength(record_);
    NameText->SetCaption(QString());
    CurrentPrompts().MessageBox(this, kWrongPassword, ProgramTitle());
    return Outcome::Ended;
  }
  if (IsProgramEnding()) return Outcome::Stopped;

  ShowForm();
  return Play();
}

void OpenFile::ReadSpeedSettings() {
  SpeedSettings speeds;
  speeds.TimeStampDelay = time_stamp_delay_;
  speeds.StaffScrollDelay = staff_scroll_delay_;
  bool missing = false;
  try {
    ReadProgramSettings(speeds);
  } catch (const SettingsFileMissing&) {
    missing = true;
  } catch (const SettingsFileDanglingLink&) {
    // Not a missing file: nothing is written over the link, whose target may
    // come back (a drive not mounted yet); this load plays at the defaults.
    speeds = SpeedSettings{};
  } catch (const std::exception&) {
    // The delays keep what was read before the failure and otherwise their
    // earlier values; the file is left as it is.
  }
  if (missing) {
    speeds = SpeedSettings{};
    try {
      // A preview leaves no file behind, not even the settings file.
      if (!preview_) WriteProgramSettings(speeds);
    } catch (const std::exception&) {
      // A settings folder that cannot be written is no reason to stop: the
      // defaults serve this load, and only the speed dialog reports that it
      // cannot write.
    }
  }
  time_stamp_delay_ = speeds.TimeStampDelay;
  staff_scroll_delay_ = speeds.StaffScrollDelay;
}

ErasedFile OpenFile::EraseMessageFile(const FileIdentity& decoded) const {
  // Mended: removing by name alone took a link for the message and let a file
  // swapped in meanwhile (or an empty folder) be removed in its place.
  return EraseFileByIdentity(open_file_, decoded);
}

bool OpenFile::AskPassword() {
  // The answer is masked as the sender's password box masks it; the comparison
  // is exact: case, blanks, every character.
  const QString answer = CurrentPrompts().InputBox(this, kPasswordPrompt, kPasswordTitle, true);
  return answer.toStdU16String() == record_.PassWordValue;
}

void OpenFile::OnUnload(bool& cancel) {
  // Mended: while the load is still running (a dialog or an effect below on
  // the stack) no close goes ahead. A staff roll's StepCounter passes every
  // value on its way down, the text's length too, and the window must not be
  // unloaded while its load still draws.
  if (sequence_running_) {
    cancel = true;
    return;
  }
  if (step_counter_ == TextLength(record_)) return;
  if (scroll_end_.value_or(0) == step_counter_) return;
  cancel = true;
}

void OpenFile::OnUnloaded() {
  ResetControls();
  if (!preview_) return;
  const QPointer<QWidget> return_focus = std::exchange(preview_, std::nullopt)->return_focus;
  if (return_focus && return_focus->window()->isVisible()) {
    return_focus->window()->raise();
    return_focus->window()->activateWindow();
    return_focus->setFocus(Qt::OtherFocusReason);
  }
}

bool OpenFile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PictureText && event->type() == QEvent::Paint && slices_held_) {
    // The display's first frame is on its way: the rest of the text may be
    // laid out from the next event on.
    slices_held_ = false;
    if (layout_slices_.isActive()) layout_slices_.start(0);
  }
  if (watched == PictureText && event->type() == QEvent::Wheel && TextScroll->isVisible()) {
    const int notches = std::abs(static_cast<QWheelEvent*>(event)->angleDelta().y()) / 120 + 1;
    LayOutAhead(notches * QApplication::wheelScrollLines());
    QCoreApplication::sendEvent(TextScroll, event);
    return true;
  }
  return Form::eventFilter(watched, event);
}

void OpenFile::keyPressEvent(QKeyEvent* event) {
  // Escape asks to close, as the close button does: the guard refuses while
  // the message plays.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    UnloadForm();
    return;
  }
  if (TextScroll->isVisible()) {
    switch (event->key()) {
      case Qt::Key_Up:
        TextScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
      case Qt::Key_Down:
        LayOutAhead(1);
        TextScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
      case Qt::Key_PageUp:
        TextScroll->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
      case Qt::Key_PageDown:
        LayOutAhead(VisibleLines());
        TextScroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
      case Qt::Key_Home:
        TextScroll->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
      case Qt::Key_End:
        // The end of the text, not of what is laid out so far.
        LayOutAhead(std::numeric_limits<int>::max() / 2);
        TextScroll->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
      default:
        break;
    }
  }
  Form::keyPressEvent(event);
}

}  // namespace tegami
