#pragma once

class PlaceEcho;
class QWidget;
class Ui_MainWindow;

// Tells a driving program where the explorer's address field, filter,
// icons, column titles and the rows in view are (PlaceEcho): "address",
// "filter", "toggle new", "icon home", "icon download folder",
// "icon download", "icon reload", "title <column>", "row <name>", and
// "new <name>" for each row in view marked new since the last look.
PlaceEcho *echoExplorerPlaces(Ui_MainWindow &ui, QWidget *window);
