#pragma once

#include <QSortFilterProxyModel>

namespace orva {

// The frames table's order: by the sort role of the chosen column, with the
// frames that have no value there (a channel their report did not carry)
// last in either direction, where a reader looks for them.
class FrameSortModel final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace orva
