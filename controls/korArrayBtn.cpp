#include "korArrayBtn.h"

#include <QPainter>

TKorArrayBtn::TKorArrayBtn(QWidget *parent) : QWidget(parent) {}
int TKorArrayBtn::Rows() const { return m_rows; }
void TKorArrayBtn::setRows(int) {}
int TKorArrayBtn::Columns() const { return m_columns; }
void TKorArrayBtn::setColumns(int) {}
int TKorArrayBtn::BtnWidth() const { return m_btnWidth; }
void TKorArrayBtn::setBtnWidth(int) {}
int TKorArrayBtn::BtnHeight() const { return m_btnHeight; }
void TKorArrayBtn::setBtnHeight(int) {}
int TKorArrayBtn::BtnEdge() const { return m_btnEdge; }
void TKorArrayBtn::setBtnEdge(int) {}
int TKorArrayBtn::BtnSpacing() const { return m_btnSpacing; }
void TKorArrayBtn::setBtnSpacing(int) {}
int TKorArrayBtn::Border() const { return m_border; }
void TKorArrayBtn::setBorder(int) {}
TBtnShape TKorArrayBtn::BtnShape() const { return m_btnShape; }
void TKorArrayBtn::setBtnShape(TBtnShape) {}
QColor TKorArrayBtn::Color() const { return m_color; }
void TKorArrayBtn::setColor(const QColor &) {}
void TKorArrayBtn::SetBtnMode(int, TBtnMode) {}
TBtnStatus TKorArrayBtn::GetBtnStatus(int) const { return stHidden; }
void TKorArrayBtn::HideBtn(int) {}
void TKorArrayBtn::ReleaseBtn(int) {}
void TKorArrayBtn::GetBtnRect(int, TBtnRect &rect) const { rect = {0, 0, 0, 0}; }
QPainter *TKorArrayBtn::Canvas() const { return m_canvas; }
std::uint8_t TKorArrayBtn::btnState(int) const { return 0; }
QSize TKorArrayBtn::sizeHint() const { return size(); }
void TKorArrayBtn::paintEvent(QPaintEvent *) {}
void TKorArrayBtn::mousePressEvent(QMouseEvent *) {}
void TKorArrayBtn::mouseDoubleClickEvent(QMouseEvent *) {}
void TKorArrayBtn::mouseMoveEvent(QMouseEvent *) {}
void TKorArrayBtn::mouseReleaseEvent(QMouseEvent *) {}
void TKorArrayBtn::enterEvent(QEnterEvent *) {}
void TKorArrayBtn::leaveEvent(QEvent *) {}
void TKorArrayBtn::showEvent(QShowEvent *) {}
void TKorArrayBtn::resizeEvent(QResizeEvent *) {}
