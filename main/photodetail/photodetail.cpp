// The photo detail screen: the screen, its panes, its undo log and its dialogs.
