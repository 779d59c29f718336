# Tests of the About window, the Help window and the link label.
