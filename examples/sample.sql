-- The sample database of the README's main job: a small shop with customers, products,
-- orders and order lines. Built into sample.accdb by the build (examples/CMakeLists.txt).

CREATE TABLE Customers (
    CustomerId COUNTER CONSTRAINT pk_Customers PRIMARY KEY,
    Code TEXT(10) NOT NULL,
    Name TEXT(80) NOT NULL,
    City TEXT(50),
    Country TEXT(50),
    Email TEXT(100),
    Since DATETIME,
    Active YESNO,
    CreditLimit CURRENCY,
    Notes MEMO,
    ExternalKey GUID
);
CREATE UNIQUE INDEX ux_Customers_Code ON Customers (Code);

-- Access stores a line break inside a text as CR LF; the Notes of 'QUOTE' hold two.
INSERT INTO Customers (Code, Name, City, Country, Email, Since, Active, CreditLimit, Notes, ExternalKey) VALUES
 ('ALFKI', 'Alfreds Futterkiste', 'Berlin', 'Germany', 'maria@alfreds.example', #1998-08-25#, True, 5000, 'Prefers deliveries on Tuesdays.', '{3F2504E0-4F89-11D3-9A0C-0305E82C3301}'),
 ('BÖLID', 'Bólido Comidas preparadas', 'Madrid', 'Spain', 'martin@bolido.example', #1999-03-15 09:30:00#, True, 2500.50, 'Pays by transfer.', NULL),
 ('ÉCOLE', 'École hôtelière de Genève', 'Genève', 'Switzerland', NULL, #2003-11-02 14:05:00#, False, 0, NULL, '{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}'),
 ('МОСКВ', 'ООО «Московская торговля»', 'Москва', 'Россия', 'info@moskva.example', #2010-01-31#, True, 120000.75, 'Contact: Анна Петрова', NULL),
 ('東京', '東京食品株式会社', '東京', '日本', 'sales@tokyo.example', #2015-07-07 07:07:07#, True, 30000, '発送は月曜日のみ', '{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}'),
 ('EMOJI', 'Happy Snacks 😀🍕', 'Lisboa', 'Portugal', '', #2021-02-28 23:59:59#, False, NULL, '', NULL),
 ('QUOTE', 'O''Brien & "Sons"', 'Dublin', 'Ireland', 'obrien@sons.example', #1899-12-30#, True, 750.25, 'Line one
Line two with "double" and ''single'' quotes
	tabbed line three', NULL);

CREATE TABLE Products (
    ProductId LONG CONSTRAINT pk_Products PRIMARY KEY,
    Name TEXT(60) NOT NULL,
    Category TEXT(30),
    UnitPrice CURRENCY NOT NULL,
    Weight DECIMAL(10,3),
    Rating SINGLE,
    Density DOUBLE,
    InStock SHORT,
    ShelfRow BYTE,
    Discontinued YESNO,
    Description MEMO,
    Photo LONGBINARY
);

INSERT INTO Products VALUES
 (1, 'Chai', 'Beverages', 18, 0.5, 4.5, 1.0125, 39, 1, False, 'Spiced black tea from Assam.', 0x89504E470D0A1A0A),
 (2, 'Chang', 'Beverages', 19, 0.75, 3.75, 1.01, 17, 1, False, NULL, NULL),
 (3, 'Aniseed Syrup', 'Condiments', 10, 0.355, 4, 1.3, 13, 2, False, 'Sweet syrup.', NULL),
 (4, 'Crème brûlée mix', 'Desserts', 22.35, 1.25, 4.8, 0.95, 0, 3, True, 'Discontinued in 2020; “limited” stock.', NULL),
 (5, 'Пельмени', 'Frozen', 7.99, 1, 5, 0.98, 120, 4, False, 'Сибирские пельмени ручной лепки.', NULL),
 (6, '抹茶', 'Beverages', 31.5, 0.1, 4.9, 0.4, 8, 1, False, '宇治抹茶', NULL),
 (7, 'Pizza slice 🍕', 'Snacks', 3.5, 0.2, 3.2, 0.65, 300, 5, False, '', NULL),
 (8, 'Gift card', NULL, 50, NULL, NULL, NULL, NULL, NULL, False, NULL, NULL);

CREATE TABLE Orders (
    OrderId COUNTER CONSTRAINT pk_Orders PRIMARY KEY,
    CustomerId LONG NOT NULL,
    OrderDate DATETIME NOT NULL,
    ShippedAt DATETIME,
    Freight CURRENCY,
    Paid YESNO,
    ShipCity TEXT(50),
    Comment MEMO
);

INSERT INTO Orders (CustomerId, OrderDate, ShippedAt, Freight, Paid, ShipCity, Comment) VALUES
 (1, #2024-01-15 10:00:00#, #2024-01-17 08:30:00#, 12.5, True, 'Berlin', NULL),
 (2, #2024-01-16 11:15:00#, NULL, 8.75, False, 'Madrid', 'Waiting for payment'),
 (4, #2024-02-29 16:45:30#, #2024-03-02 09:00:00#, 150, True, 'Москва', 'Leap-day order'),
 (5, #2024-03-01#, #2024-03-05#, 42.1, True, '東京', NULL),
 (7, #2024-03-17 12:00:00#, NULL, 0, False, 'Dublin', 'St. Patrick''s Day special'),
 (6, #2024-04-01 00:00:01#, #2024-04-01 23:59:59#, 3.99, True, 'Lisboa', '😀 delivered same day'),
 (1, #2024-05-05 05:05:05#, NULL, NULL, NULL, NULL, NULL);

CREATE TABLE OrderLines (
    OrderId LONG NOT NULL,
    LineNo SHORT NOT NULL,
    ProductId LONG NOT NULL,
    Quantity DOUBLE NOT NULL,
    UnitPrice CURRENCY NOT NULL,
    Discount DECIMAL(5,4) DEFAULT 0,
    CONSTRAINT pk_OrderLines PRIMARY KEY (OrderId, LineNo)
);

INSERT INTO OrderLines (OrderId, LineNo, ProductId, Quantity, UnitPrice, Discount) VALUES
 (1, 1, 1, 10, 18, 0),
 (1, 2, 3, 2, 10, 0.05),
 (2, 1, 2, 24, 19, 0.1),
 (3, 1, 5, 100, 7.99, 0.15),
 (3, 2, 4, 3, 22.35, 0),
 (4, 1, 6, 12, 31.5, 0.025),
 (5, 1, 8, 1, 50, 0),
 (6, 1, 7, 6, 3.5, 0),
 (6, 2, 1, 1.5, 18, 0.3333);
INSERT INTO OrderLines (OrderId, LineNo, ProductId, Quantity, UnitPrice) VALUES (7, 1, 2, 1, 19);
