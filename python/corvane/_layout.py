"""The shared block's layout, byte for byte as Corvane lays it out."""

BLOCK_SIZE = 422016
SLOT_COUNT = 20
SLOT_AREA_SIZE = 20604
LOG_OFFSET = 4          # within a slot area
LOG_SIZE = 15000
COUNTERS_OFFSET = 15004
COUNTER_COUNT = 100
COUNTER_SIZE = 56       # name[52] then a 32-bit count
COUNTER_NAME_SIZE = 52
LAST_STARTED = 412080
SETTINGS_OFFSET = 412088
SETTINGS_SIZE = 9568

# Settings file keys and where their values sit in the settings copy.
SETTINGS_TEXTS = [
    ("asklibs", 0, 130),
    ("askdriver", 130, 130),
    ("keyRESTART", 260, 130),
    ("keyDEBUG", 390, 130),
    ("keyFOLDER", 520, 130),
    ("keyEDIT", 650, 130),
    ("username", 780, 150),
    ("pypath", 1430, 258),
    ("pyversion", 2176, 120),
    ("editor_font", 9452, 100),
]
SETTINGS_NUMBERS = [
    ("showcpu", 2140),
    ("pydebugging", 9320),
    ("editor", 9324),
    ("wincx", 9432),
    ("wincy", 9436),
    ("winx", 9440),
    ("winy", 9444),
    ("wincmdshow", 9448),
    ("editor_font_sz", 9552),
    ("editortabwidth", 9556),
    ("editorusetabs", 9560),
    ("editorlineshrink", 9564),
]
