"""Search as you type, in Persian and in digits: the list follows every key."""

from harness import keys

CONTACTS = [
    ("مريم کريمي", "دوستان", "09121234567", ""),
    ("رضا احمدي", "خانواده", "02188776655", ""),
    ("علي احمدزاده", "همکاران", "09350001122", "کارشناس فروش"),
]


def run(book):
    book.seed(CONTACTS)
    book.start()
    book.ready()
    search = book.control("جستجو", "text")
    book.wait_list(["رضا احمدي", "علي احمدزاده", "مريم کريمي"])

    book.type_into(search, "احمد")
    book.wait_list(["رضا احمدي", "علي احمدزاده"])
    book.type_into(search, "ي", replace=False)
    book.wait_list(["رضا احمدي"])

    book.type_into(search, "0912")
    book.wait_list(["مريم کريمي"])
    book.type_into(search, "فروش")
    book.wait_list(["علي احمدزاده"])

    keys("ctrl+a", "BackSpace")
    book.wait_list(["رضا احمدي", "علي احمدزاده", "مريم کريمي"])
