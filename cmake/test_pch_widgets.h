#pragma once

// The test programs of screens: the core set and the widgets they look at.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>

#include "test_pch_core.h"
