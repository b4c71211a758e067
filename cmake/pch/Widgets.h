// Compiled once and reused by every target with widgets: the engine's headers and the widgets
// nearly every window uses.
#pragma once

#include "cmake/pch/Engine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
