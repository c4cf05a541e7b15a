// The main window module; filled in with the form.
