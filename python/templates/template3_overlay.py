#Description: An overlay: a small always-on-top window that shows live text
"""A borderless window that stays above the others and shows a line of text
that update() refreshes every second. Drag it with the left mouse button;
right-click closes it."""
import time
import tkinter as tk

REFRESH_MS = 1000


def status_text():
    """What the overlay shows; replace with your own measurement."""
    return time.strftime("%H:%M:%S")


class Overlay:
    def __init__(self, root):
        self.root = root
        root.overrideredirect(True)
        root.attributes("-topmost", True)
        try:
            root.attributes("-alpha", 0.85)
        except tk.TclError:
            pass  # not every window manager can make windows translucent
        self.text = tk.StringVar()
        label = tk.Label(root, textvariable=self.text, font=("Consolas", 14), bg="black", fg="lime", padx=8, pady=4)
        label.pack()
        label.bind("<ButtonPress-1>", self.start_drag)
        label.bind("<B1-Motion>", self.drag)
        label.bind("<Button-3>", lambda event: root.destroy())
        root.geometry("+40+40")
        self.update()

    def start_drag(self, event):
        self.offset = (event.x, event.y)

    def drag(self, event):
        x = self.root.winfo_pointerx() - self.offset[0]
        y = self.root.winfo_pointery() - self.offset[1]
        self.root.geometry(f"+{x}+{y}")

    def update(self):
        self.text.set(status_text())
        self.root.after(REFRESH_MS, self.update)


def main():
    root = tk.Tk()
    Overlay(root)
    root.mainloop()


if __name__ == "__main__":
    main()
