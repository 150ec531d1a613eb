#pragma once

#include <QDialog>

class QKeyEvent;

namespace orva {

// The Info window, Form2 by its objectName (a fixed name, as are its controls'
// Label1 ... Image1): title, author, copyright, version line, picture and the two links. It is laid
// out in twips like the rest of the program, at 15 twips to the pixel. Its window icon is the
// application's, which the program sets at start.
class InfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit InfoDialog(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Shows the Info window without owner and without blocking the main window. While it is open,
// it is only brought to the front; once closed (by "Ok" or the close button) it is gone, and the
// next call builds it afresh.
void ShowInfoDialog();

}  // namespace orva
